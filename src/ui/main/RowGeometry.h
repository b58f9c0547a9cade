#pragma once

#include "view/ZeilenHoehe.h"

#include <QRect>
#include <QSize>
#include <functional>

namespace tirsanel {

// Where the rows of the day list lie on screen: rows of varying height stacked from the top
// row down the viewport. A design gives each row's height in its own pixels; the text
// factor makes them grow with the desktop's text size, so large text is not cut off.
class RowGeometry
{
public:
    // Height of a row in design pixels.
    using DesignHeight = std::function<int(int row)>;
    using ViewportSize = std::function<QSize()>;

    RowGeometry(DesignHeight designHeight, ViewportSize viewport, double startMean);

    int rowCount() const { return m_rows; }
    void setRowCount(int rows) { m_rows = rows; }
    int top() const { return m_top; }
    // Takes `row` as the top row as it is; clamping is the caller's (see maxTop()).
    void setTop(int row) { m_top = row; }

    double textFactor() const { return m_factor; }
    void setTextFactor(double factor) { m_factor = factor; }

    // Height of a row on screen, at least 1.
    int height(int row) const;
    // Row at a viewport y; -1 below the last row or outside.
    int rowAt(int y) const;
    // Rectangle of a visible row in viewport coordinates; empty when it is not on screen.
    QRect rowRect(int row) const;
    // Last row that is fully visible.
    int lastFullyVisible() const;
    // Last row that is at least partly on screen.
    int lastPainted() const;
    // The largest top row that still fills the viewport.
    int maxTop() const;
    // The top row after scrolling just far enough for `row` to be fully visible.
    int topShowing(int row) const;

    // Estimates from the running mean height (cheap, for scroll bars and the month strip).
    int estimatedVisibleRows() const;
    int estimatedLastRow() const;
    double meanHeight() const { return m_mean.mittel(); }

private:
    DesignHeight m_designHeight;
    ViewportSize m_viewport;
    mutable ZeilenHoehenMittel m_mean;
    int m_rows = 0;
    int m_top = 0;
    double m_factor = 1.0;
};

} // namespace tirsanel
