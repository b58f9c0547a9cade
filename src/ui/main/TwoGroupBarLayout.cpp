/*
 * Lays out two groups at their natural size: the first at the left edge and the second at the
 * right edge of one line when their widths plus spacing fit, otherwise the second on a line of its
 * own below. Every size query goes through groupSize, so a hidden or missing group counts as 0 × 0
 * and takes no room.
 */
#include "ui/main/TwoGroupBarLayout.h"

#include <QWidget>

namespace tirsanel {

TwoGroupBarLayout::TwoGroupBarLayout(QWidget* parent) : QLayout(parent) {}

TwoGroupBarLayout::~TwoGroupBarLayout()
{
    // takeAt returns null past the end, which ends the loop; the layout owns its items and deletes
    // each one here.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TwoGroupBarLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* TwoGroupBarLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// Groups are rows of buttons that must not be squeezed: their size hint is their size.
QSize TwoGroupBarLayout::groupSize(int index) const
{
    QLayoutItem* item = m_items.value(index);
    if (!item || item->isEmpty())
        return {0, 0};
    return item->sizeHint().expandedTo(item->minimumSize());
}

int TwoGroupBarLayout::innerHeight(bool oneLine) const
{
    const QSize left = groupSize(0);
    const QSize right = groupSize(1);
    // With only one visible group there is nothing to stack, so the height is that of a single
    // line.
    if (oneLine || left.isEmpty() || right.isEmpty())
        return qMax(left.height(), right.height());
    return left.height() + spacing() + right.height();
}

bool TwoGroupBarLayout::oneLine(int width) const
{
    const QMargins m = contentsMargins();
    // Example: groups 300 and 200 wide, spacing 6 and margins of 4 on each side share one line
    // from a bar width of 514.
    return groupSize(0).width() + spacing() + groupSize(1).width() <= width - m.left() - m.right();
}

QSize TwoGroupBarLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(groupSize(0).width() + spacing() + groupSize(1).width() + m.left() + m.right(),
                 innerHeight(true) + m.top() + m.bottom());
}

QSize TwoGroupBarLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    // The narrowest bar stacks the groups, so the minimum is the wider group's width over both
    // heights.
    return QSize(qMax(groupSize(0).width(), groupSize(1).width()) + m.left() + m.right(),
                 innerHeight(false) + m.top() + m.bottom());
}

int TwoGroupBarLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return innerHeight(oneLine(width)) + m.top() + m.bottom();
}

void TwoGroupBarLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QSize left = groupSize(0);
    const QSize right = groupSize(1);
    const bool eineZeile = oneLine(rect.width());
    const int zeile = eineZeile ? qMax(left.height(), right.height()) : 0;
    if (QLayoutItem* item = m_items.value(0)) {
        // On one line, both groups are centred vertically in the taller group's height.
        const int y = inner.top() + (eineZeile ? (zeile - left.height()) / 2 : 0);
        item->setGeometry(
            QRect(QPoint(inner.left(), y), QSize(qMin(left.width(), inner.width()), left.height())));
    }
    if (QLayoutItem* item = m_items.value(1)) {
        const int y = eineZeile ? inner.top() + (zeile - right.height()) / 2
                                : inner.top() + (left.isEmpty() ? 0 : left.height() + spacing());
        const int w = qMin(right.width(), inner.width());
        // QRect::right() is left + width − 1, so the +1 makes the group end flush with the inner
        // right edge.
        item->setGeometry(QRect(QPoint(inner.right() + 1 - w, y), QSize(w, right.height())));
    }
}

} // namespace tirsanel
