#pragma once

#include "calendar/Kategorien.h"

#include <QComboBox>

class QPainter;

namespace tirsanel {

// Draws one item of the category selector: white (silver when selected), a colour
// swatch from x = 4 to x = 20, the item number with "." in grey at x = 25 and the
// name in black at x = 50. A colour of 0 means none and shows black.
void CBKatDrawItem(QPainter& painter, const QRect& rect, int index, const QString& text, qint32 farbe,
                   bool selected);

// The category selector of the editor: item 0 "Keine Kategorie", then one item per
// category in list order, so the item index is the category number.
class CategoryCombo : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int ItemHoehe = 20;
    static constexpr int FarbRolle = Qt::UserRole + 1;

    explicit CategoryCombo(QWidget* parent = nullptr);

    // Rebuilds the items; the selection stays when its number still exists.
    void setKategorien(const Kategorien& kategorien);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tirsanel
