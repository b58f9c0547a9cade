/*
 * Finds where rows lie by walking them from m_top downward and adding their heights until the
 * viewport's height is reached, so each query costs one pass over the visible rows. The design
 * height and the viewport size are asked for through callbacks on every call. Each height computed
 * also feeds the running mean that the estimate methods use.
 */
#include "RowGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tirsanel {

RowGeometry::RowGeometry(DesignHeight designHeight, ViewportSize viewport, double startMean)
    : m_designHeight(std::move(designHeight)), m_viewport(std::move(viewport)), m_mean(startMean)
{
}

int RowGeometry::height(int row) const
{
    int h = m_designHeight(row);
    if (m_factor != 1.0)
        h = static_cast<int>(std::lround(h * m_factor));
    m_mean.hinzufuegen(h);
    return std::max(1, h);
}

int RowGeometry::rowAt(int y) const
{
    if (y < 0)
        return -1;
    int oben = 0;
    const int hoehe = m_viewport().height();
    for (int r = m_top; r < m_rows && oben < hoehe; ++r) {
        const int h = height(r);
        if (y < oben + h)
            return r;
        oben += h;
    }
    return -1;
}

QRect RowGeometry::rowRect(int row) const
{
    if (row < m_top || row >= m_rows)
        return {};
    int oben = 0;
    const QSize viewport = m_viewport();
    for (int r = m_top; r <= row && oben < viewport.height(); ++r) {
        const int h = height(r);
        if (r == row)
            return QRect(0, oben, viewport.width(), h);
        oben += h;
    }
    return {};
}

int RowGeometry::lastFullyVisible() const
{
    int oben = 0;
    int letzte = m_top;
    const int hoehe = m_viewport().height();
    for (int r = m_top; r < m_rows; ++r) {
        oben += height(r);
        // The walk ends at the first row whose bottom passes the viewport; if even the top row is
        // taller than the viewport, the top row is still returned.
        if (oben > hoehe)
            break;
        letzte = r;
    }
    return letzte;
}

int RowGeometry::lastPainted() const
{
    int oben = 0;
    int letzte = m_top;
    const int hoehe = m_viewport().height();
    // Unlike lastFullyVisible, a row counts as soon as its top lies inside the viewport.
    for (int r = m_top; r < m_rows && oben < hoehe; ++r) {
        oben += height(r);
        letzte = r;
    }
    return letzte;
}

int RowGeometry::maxTop() const
{
    const int hoehe = m_viewport().height();
    int summe = 0;
    // Sums heights from the last row upward. E.g. 10 rows of 20 pixels and a viewport of 50: the
    // sums are 20, 40 and then 60 at r = 7, so the result is 8.
    for (int r = m_rows - 1; r >= 0; --r) {
        summe += height(r);
        if (summe > hoehe)
            return std::min(r + 1, m_rows - 1);
    }
    return 0;
}

int RowGeometry::topShowing(int row) const
{
    if (row < 0)
        return m_top;
    if (row < m_top)
        return row;
    const int hoehe = m_viewport().height();
    int summe = 0;
    int top = row;
    for (int r = row; r >= m_top; --r) {
        summe += height(r);
        if (summe > hoehe)
            break;
        top = r;
    }
    // Walks upward from row while the rows still fit, and never goes above the current top.
    return std::max(top, m_top);
}

int RowGeometry::estimatedVisibleRows() const
{
    // The mean is held at 1 or more for the division; e.g. 500 pixels at a mean of 20 give 25
    // rows.
    return static_cast<int>(m_viewport().height() / std::max(1.0, m_mean.mittel()));
}

int RowGeometry::estimatedLastRow() const
{
    return std::min(m_top + estimatedVisibleRows(), m_rows - 1);
}

} // namespace tirsanel
