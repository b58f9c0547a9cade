#pragma once

#include <QLayout>
#include <QList>

namespace tirsanel {

// A bar of two groups: the first at the left, the second at the right of the same line
// while both fit, otherwise on a line of its own below, still at the right. So a narrow
// window (a small screen, or 200 % scaling) keeps every button whole.
class TwoGroupBarLayout : public QLayout
{
public:
    explicit TwoGroupBarLayout(QWidget* parent = nullptr);
    ~TwoGroupBarLayout() override;

    // The first widget added is the left group, the second the right one.
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    // Whether both groups share one line at this width of the whole bar.
    bool oneLine(int width) const;

private:
    QSize groupSize(int index) const;
    int innerHeight(bool oneLine) const;

    QList<QLayoutItem*> m_items;
};

} // namespace tirsanel
