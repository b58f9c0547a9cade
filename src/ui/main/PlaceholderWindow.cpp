/*
 * Builds a dialog with a fixed notice and a single Schließen button that rejects it; only the
 * object name, the caption and the top-level flag vary.
 */
#include "PlaceholderWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tirsanel {

PlaceholderWindow::PlaceholderWindow(const QString& objectName, const QString& caption, bool ownTopLevel,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    // Qt::Window makes it a separate window rather than a dialog of its parent.
    if (ownTopLevel)
        setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(QStringLiteral("Dieses Fenster steht in einer späteren Ausbaustufe zur Verfügung."), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 140);
}

} // namespace tirsanel
