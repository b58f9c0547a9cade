#pragma once

#include <QStringList>
#include <optional>

namespace tirsanel {

// Brings together two versions of a side file's lines that both started from `basis`:
// the text being edited here (`lokal`) and what another program wrote meanwhile
// (`platte`). Changes to different parts are both kept; nothing is returned when the
// two touch the same lines differently, and the user has to decide.
std::optional<QStringList> TextAbgleichen(const QStringList& basis, const QStringList& lokal,
                                          const QStringList& platte);

} // namespace tirsanel
