#pragma once

#include <QDialog>

namespace tirsanel {

// Stands in for a window whose feature is not built yet; it carries the window's caption
// and name so that everything that looks the window up already finds it.
class PlaceholderWindow : public QDialog
{
    Q_OBJECT
public:
    PlaceholderWindow(const QString& objectName, const QString& caption, bool ownTopLevel,
                      QWidget* parent = nullptr);
};

} // namespace tirsanel
