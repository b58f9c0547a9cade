#pragma once

#include "storage/KategorieEintrag.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tirsanel {

// The 16 custom colours of the colour dialog; an empty slot is no colour.
using EigeneFarben = std::array<std::optional<quint32>, 16>;

// The small text files of the data folder beside the entry store: to-do note, the
// user's help notes, day notes, categories and custom colours.
class SideFiles
{
public:
    explicit SideFiles(const QString& dataFolder); // folder with trailing separator

    const QString& dataFolder() const { return m_dataFolder; }
    QString path(const QString& fileName) const { return m_dataFolder + fileName; }

    // --- to-do note "Todo.txt" ---
    // A missing note is re-created with the line "-Notizen-" after telling the user.
    QStringList loadTodo() const;
    bool saveTodo(const QStringList& lines) const;

    // --- "MeineHilfe.txt" (empty list when missing) ---
    QStringList loadMeineHilfe() const;
    bool saveMeineHilfe(const QStringList& lines) const;

    // --- day notes "yyyy-mm-dd.txt" ---
    static QString notizName(const QDate& day); // "yyyy-mm-dd"
    QString notizPfad(const QString& name) const;
    bool notizVorhanden(const QString& name) const;
    // False when the day has no note.
    bool loadNotiz(const QString& name, QStringList& lines) const;
    // A note without any line is deleted; a note of empty lines is kept.
    bool saveNotiz(const QString& name, const QStringList& lines) const;
    // Names without folder of all "*.txt" files of the data folder, sorted.
    QStringList Notizdateien() const;

    // --- "Kategorien.dat" / "KategorienFarben.dat" ---
    static QList<KategorieEintrag> standardKategorien();
    static qint32 standardFarbe(qsizetype index); // colour of category index+1 without colour file
    // Nothing when "Kategorien.dat" is missing: the built-in list stays.
    std::optional<QList<KategorieEintrag>> loadKategorien() const;
    bool saveKategorien(const QList<KategorieEintrag>& kategorien) const;

    // --- "Farben.ini" ---
    struct FarbenDatei
    {
        EigeneFarben farben;
        QString text; // text as read, to write back only after a change
        bool vorhanden = false;
    };
    static QString farbenText(const EigeneFarben& farben);
    static EigeneFarben parseFarben(const QStringList& lines);
    FarbenDatei loadFarben() const;
    // Writes when the colours' text differs from `gelesenerText`; updates it on success.
    bool saveFarbenIfChanged(const EigeneFarben& farben, QString& gelesenerText) const;

private:
    QString m_dataFolder;
};

// File names of the data folder.
namespace DateiNamen {
inline const QString Todo = QStringLiteral("Todo.txt");
inline const QString MeineHilfe = QStringLiteral("MeineHilfe.txt");
inline const QString Kategorien = QStringLiteral("Kategorien.dat");
inline const QString KategorienFarben = QStringLiteral("KategorienFarben.dat");
inline const QString Farben = QStringLiteral("Farben.ini");
inline const QString Einstellungen = QStringLiteral("settings41.ini");
inline const QString EinstellungenVorlage = QStringLiteral("settings.def");
inline const QString Datenpfad = QStringLiteral("datapath.dat");
} // namespace DateiNamen

} // namespace tirsanel
