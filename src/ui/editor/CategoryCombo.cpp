/*
 * Draws the rows of the category selector and its closed face through one shared routine,
 * CBKatDrawItem, so the open list and the box look the same. setKategorien fills the items and
 * stores each category colour under FarbRolle. KategorieDelegate reads that colour back for every
 * list row, and paintEvent reads it for the current item. Colours are packed integers with red in
 * the low byte, green in the next and blue in the third.
 */
#include "CategoryCombo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace tirsanel {

namespace {

// Unpacks a packed colour into its three bytes. For example, 0x0000FF gives red 255 with green and
// blue 0, and 0x563412 gives red 0x12, green 0x34 and blue 0x56.
QColor farbeVon(qint32 farbe)
{
    return QColor(farbe & 0xFF, (farbe >> 8) & 0xFF, (farbe >> 16) & 0xFF);
}

class KategorieDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The painter is saved and restored around the call, so the font set for this row does not
    // carry over to the rows painted after it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setFont(option.font);
        CBKatDrawItem(*painter, option.rect, index.row(), index.data(Qt::DisplayRole).toString(),
                      index.data(CategoryCombo::FarbRolle).toInt(), option.state & QStyle::State_Selected);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Keeps the style's width but forces every row to ItemHoehe, so all rows match the height
        // that the closed box is sized for.
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(CategoryCombo::ItemHoehe);
        return s;
    }
};

} // namespace

void CBKatDrawItem(QPainter& painter, const QRect& rect, int index, const QString& text, qint32 farbe,
                   bool selected)
{
    // Fills the whole row first, so any text or swatch from an earlier paint is covered.
    painter.fillRect(rect, selected ? QColor(192, 192, 192) : QColor(Qt::white));
    const QRect swatch(rect.left() + 4, rect.top() + 2, 16, rect.height() - 4);
    // Item 0 "Keine Kategorie" stores 0 as its colour, so it always shows a black swatch instead
    // of an unpacked colour.
    painter.fillRect(swatch, farbe == 0 ? QColor(Qt::black) : farbeVon(farbe));
    const QRect nummer(rect.left() + 25, rect.top(), 25, rect.height());
    painter.setPen(QColor(128, 128, 128));
    painter.drawText(nummer, Qt::AlignLeft | Qt::AlignVCenter, QString::number(index) + u'.');
    painter.setPen(Qt::black);
    // The width is clamped at 0, so a rect narrower than 50 pixels gives an empty name area
    // instead of a negative width.
    const QRect name(rect.left() + 50, rect.top(), std::max(0, rect.width() - 50), rect.height());
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, text);
}

CategoryCombo::CategoryCombo(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new KategorieDelegate(this));
    QPalette p = palette();
    p.setColor(QPalette::Button, QColor(202, 244, 215));
    p.setColor(QPalette::Base, QColor(202, 244, 215));
    setPalette(p);
    setMinimumHeight(ItemHoehe + 4);
    // Builds item 0 straight away, so the box has a current item before any categories are set.
    setKategorien(Kategorien());
}

void CategoryCombo::setKategorien(const Kategorien& kategorien)
{
    // The index is read before clear(), because clear() drops the current item.
    const int vorher = currentIndex();
    clear();
    addItem(QStringLiteral("Keine Kategorie"));
    setItemData(0, 0, FarbRolle);
    for (const Kategorie& k : kategorien.liste()) {
        addItem(k.name);
        setItemData(count() - 1, k.farbe, FarbRolle);
    }
    // Keeps the old number when it still exists and otherwise falls back to 0. For example, if
    // item 5 was selected and the new list has 3 categories (count 4), the selection becomes
    // "Keine Kategorie".
    setCurrentIndex(vorher >= 0 && vorher < count() ? vorher : 0);
}

void CategoryCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The text is cleared so the style draws only the frame and arrow; CBKatDrawItem then draws
    // swatch, number and name into the edit field.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect feld =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Skipped while no item is current (index -1), since there is then no colour or text to draw.
    if (currentIndex() >= 0)
        CBKatDrawItem(painter, feld, currentIndex(), currentText(),
                      itemData(currentIndex(), FarbRolle).toInt(), false);
}

} // namespace tirsanel
