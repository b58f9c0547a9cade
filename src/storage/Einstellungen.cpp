/*
 * Maps each stored settings key to a member of Einstellungen through one static table: a member
 * pointer of one of three kinds (flag, number, text), an inclusive range for numbers, and the
 * section. laden starts from a default Einstellungen and reads every row, falling back to the
 * member's own value and clamping numbers into range. speichern writes every row, unclamped,
 * inside one SettingsStore::Batch and returns what its commit reports. A new setting needs only a
 * table row, and both directions follow it.
 */
#include "Einstellungen.h"

#include "storage/SettingsStore.h"

#include <algorithm>
#include <climits>
#include <variant>

namespace tirsanel {

namespace {

// A number setting: the member it fills and the range its loaded value is clamped to.
struct Ganzzahl
{
    // The member that is read and written.
    int Einstellungen::*feld;
    // The lowest value allowed on load, inclusive; it must not exceed max, which std::clamp
    // requires.
    int min;
    // The highest value allowed on load, inclusive.
    int max;
};
using Wahrheitswert = bool Einstellungen::*;
using Text = QString Einstellungen::*;

// One table row: the key, the typed member, and the section that holds the key.
struct Option
{
    const char* pfad;
    // The alternative held decides which SettingsStore getter and setter the row uses.
    std::variant<Wahrheitswert, Ganzzahl, Text> feld;
    // A pointer to a static string, so the row can stay in the static table; only WebHost points
    // to SettingsStore::StdSection.
    const QString* abschnitt = &Einstellungen::Fenster;
};

// For example, a stored HeuteYOffset of 20000 loads as 10000, and one of -20000 loads as -10000.
constexpr int kFrei = 10000; // free positions and offsets of the number fields

// One row per stored property: the order is the order of the pages.
const QList<Option>& optionen()
{
    using E = Einstellungen;
    // Built once on first use. Rows bounded by INT_MIN and INT_MAX are never changed by the clamp.
    static const QList<Option> liste = {
        {"AnzeigeMonate.Value", Ganzzahl{&E::AnzeigeMonate, 1, 240}},
        {"ErledigteTermineGrau.Checked", &E::ErledigteTermineGrau},
        {"ErledigteTermineDurchstreichen.Checked", &E::ErledigteTermineDurchstreichen},
        {"BulletforNormalT.Checked", &E::BulletforNormalT},
        {"BulletforSpecialT.Checked", &E::BulletforSpecialT},
        {"ModifyFontColor.Checked", &E::ModifyFontColor},
        {"TermineSortieren.Checked", &E::TermineSortieren},
        {"TermineSortieren.Tag", Ganzzahl{&E::TermineSortierenTag, INT_MIN, INT_MAX}},
        {"ShowTagesnummern.Checked", &E::ShowTagesnummern},
        {"ShowKWNummern.Checked", &E::ShowKWNummern},
        {"ShowJahresZahlen.Checked", &E::ShowJahresZahlen},
        {"ShowMonatsnamen.Checked", &E::ShowMonatsnamen},
        {"HeuteYOffset.Value", Ganzzahl{&E::HeuteYOffset, -kFrei, kFrei}},

        {"startminimized.Checked", &E::startminimized},
        {"HideMode.Checked", &E::HideMode},
        {"SilentMode.Checked", &E::SilentMode},
        {"SilentModeAlwaysClose.Checked", &E::SilentModeAlwaysClose},
        {"sound.Checked", &E::sound},
        {"Meldung.Checked", &E::Meldung},
        {"ShowBallon.Checked", &E::ShowBallon},
        {"NurEinmalTermineZeigen.Checked", &E::NurEinmalTermineZeigen},
        {"NurEinmalTermineZeigen.Tag", Ganzzahl{&E::NurEinmalTermineZeigenTag, INT_MIN, INT_MAX}},
        {"AnzTageErinnern.Position", Ganzzahl{&E::AnzTageErinnern, 0, 14}},
        {"DoMouseRestore.Checked", &E::DoMouseRestore},
        {"welcherRand.ItemIndex", Ganzzahl{&E::welcherRand, 0, 3}},
        {"MinimizeOnClose.Checked", &E::MinimizeOnClose},

        {"DHGonMinimizing.Checked", &E::DHGonMinimizing},
        {"DHGonClose.Checked", &E::DHGonClose},
        {"DHGClearOnClose.Checked", &E::DHGClearOnClose},
        {"DHGPosiX.Value", Ganzzahl{&E::DHGPosiX, -kFrei, kFrei}},
        {"DHGPosiY.Value", Ganzzahl{&E::DHGPosiY, -kFrei, kFrei}},
        {"DHGBreite.Value", Ganzzahl{&E::DHGBreite, 4, 9999}},
        {"DHGAlpha.Value", Ganzzahl{&E::DHGAlpha, 1, 100}},
        {"DHGDays.Value", Ganzzahl{&E::DHGDays, 4, 100}},
        {"DHGVerlaufX.Checked", &E::DHGVerlaufX},
        {"DHGVerlaufY.Checked", &E::DHGVerlaufY},
        {"HeuteYOffsetDHG.Value", Ganzzahl{&E::HeuteYOffsetDHG, -kFrei, kFrei}},
        {"TodoOnDHG.Checked", &E::TodoOnDHG},
        {"DHGNotizenPosiX.Value", Ganzzahl{&E::DHGNotizenPosiX, -kFrei, kFrei}},
        {"DHGNotizenPosiY.Value", Ganzzahl{&E::DHGNotizenPosiY, -kFrei, kFrei}},
        {"DHGNotizenPosiB.Value", Ganzzahl{&E::DHGNotizenPosiB, -kFrei, kFrei}},
        {"AufgabenOnDHG.Checked", &E::AufgabenOnDHG},
        {"DHGAufgabenPosiX.Value", Ganzzahl{&E::DHGAufgabenPosiX, -kFrei, kFrei}},
        {"DHGAufgabenPosiY.Value", Ganzzahl{&E::DHGAufgabenPosiY, -kFrei, kFrei}},
        {"DHGAufgabenPosiB.Value", Ganzzahl{&E::DHGAufgabenPosiB, -kFrei, kFrei}},
        {"DHGAufgabenListeSelection.Text", &E::DHGAufgabenListeSelection},
        {"DHGAufgabenListenProZeile.Value", Ganzzahl{&E::DHGAufgabenListenProZeile, -kFrei, kFrei}},
        {"DHGAufgabenListenYAbstand.Value", Ganzzahl{&E::DHGAufgabenListenYAbstand, -kFrei, kFrei}},
        {"Image1.Tag", Ganzzahl{&E::JpegQualitaet, 1, 100}},
        {"Panel6.Hint", &E::EigenesHintergrundbild},
        {"Panel6.HintDunkel", &E::EigenesHintergrundbildDunkel},

        {"FeiertagLand.Tag", Ganzzahl{&E::FeiertagLand, 0, INT_MAX}},
        {"FeiertagBundesland.Tag", Ganzzahl{&E::FeiertagBundesland, -1, INT_MAX}},
        {"AdditionalFT.Hint", &E::AdditionalFT},
        {"AndereSpezielleTageLabel.Hint", &E::AndereSpezielleTage},

        {"WeckerMinuten.Value", Ganzzahl{&E::WeckerMinuten, 1, 1000000}},
        {"WeckerZumGenauenTermin.Checked", &E::WeckerZumGenauenTermin},
        {"DoAkustikBeepPCSpeaker.Checked", &E::DoAkustikBeepPCSpeaker},
        {"KlingelbisKlick.Checked", &E::KlingelbisKlick},
        {"ShowN.Down", &E::WeckerShowN},
        {"ShowR.Down", &E::WeckerShowR},
        {"ShowG.Down", &E::WeckerShowG},
        {"ShowB.Down", &E::WeckerShowB},
        {"ShowY.Down", &E::WeckerShowY},
        {"ShowST.Down", &E::WeckerShowST},
        {"WeckerSpaeter.Value", Ganzzahl{&E::WeckerSpaeterMinuten, 1, 1440}},

        {"ServerURL.Text", &E::ServerURL},
        {"SynchronisationAktiv.Checked", &E::SynchronisationAktiv},
        {"useSSL.Checked", &E::useSSL},
        {"Benutzername.Text", &E::Benutzername},
        {"SyncServer", &E::SyncServer},
        {"SyncNeuesKontoURL", &E::SyncNeuesKontoURL},
        {"SyncKontoVerwaltenURL", &E::SyncKontoVerwaltenURL},

        {"DelTermineAlter.Value", Ganzzahl{&E::DelTermineAlter, 1, 3000}},
        {"AutoBackupActive.Checked", &E::AutoBackupActive},
        {"AutoBackupActive.Caption", &E::AutoBackupActiveCaption},
        {"AutoBackupEveryXDays.Value", Ganzzahl{&E::AutoBackupEveryXDays, 1, 9999}},
        {"AutoBackupLastBackup.Tag", Ganzzahl{&E::AutoBackupLastBackupTag, INT_MIN, INT_MAX}},
        {"AutoBackupLastBackup.Caption", &E::AutoBackupLastBackupCaption},
        {"autobackupPath.Text", &E::autobackupPath},

        {"LBKat.Tag", Ganzzahl{&E::StandardKategorie, 0, INT_MAX}},

        {"LogServer.Checked", &E::LogServer},
        {"ActivateProxy.Checked", &E::ActivateProxy},
        {"ProxyServer.Text", &E::ProxyServer},
        {"ProxyPort.Text", &E::ProxyPort},
        {"ProxyUsername.Text", &E::ProxyUsername},

        // The settings window checks the page against the ones it has; a bound here only
        // keeps nonsense out, and must not cut off pages added later.
        {"JvPageControl1.TabIndex", Ganzzahl{&E::TabIndex, 0, 99}},

        {"WebHost", &E::WebHost, &SettingsStore::StdSection},
    };
    return liste;
}

} // namespace

Einstellungen Einstellungen::laden(const SettingsStore& settings)
{
    // Every key that is missing keeps the member's default from the default-constructed object.
    Einstellungen e;
    for (const Option& o : optionen()) {
        // The keys are plain ASCII literals, so converting them from Latin-1 keeps them as they
        // are.
        const QString pfad = QString::fromLatin1(o.pfad);
        const QString& abschnitt = *o.abschnitt;
        // Each row holds exactly one alternative, so exactly one branch runs.
        if (const auto* b = std::get_if<Wahrheitswert>(&o.feld)) {
            e.*(*b) = settings.boolValue(abschnitt, pfad, e.*(*b));
        } else if (const auto* g = std::get_if<Ganzzahl>(&o.feld)) {
            // The current member value is the fallback, so a missing key also goes through the
            // clamp. For example, AnzeigeMonate stored as 0 becomes 1, and 500 becomes 240.
            const int wert = settings.intValue(abschnitt, pfad, e.*(g->feld));
            e.*(g->feld) = std::clamp(wert, g->min, g->max);
        } else if (const auto* t = std::get_if<Text>(&o.feld)) {
            e.*(*t) = settings.value(abschnitt, pfad, e.*(*t));
        }
    }
    return e;
}

bool Einstellungen::speichern(SettingsStore& settings) const
{
    // All the writes go into one batch; nothing is clamped on the way out, so an out-of-range
    // value in memory is saved as it is and only clamped when it is loaded again.
    SettingsStore::Batch gruppe(settings);
    for (const Option& o : optionen()) {
        const QString pfad = QString::fromLatin1(o.pfad);
        const QString& abschnitt = *o.abschnitt;
        if (const auto* b = std::get_if<Wahrheitswert>(&o.feld))
            settings.setBool(abschnitt, pfad, this->*(*b));
        else if (const auto* g = std::get_if<Ganzzahl>(&o.feld))
            settings.setInt(abschnitt, pfad, this->*(g->feld));
        else if (const auto* t = std::get_if<Text>(&o.feld))
            settings.setValue(abschnitt, pfad, this->*(*t));
    }
    // The result depends on the commit alone: the setters report nothing on their own.
    return gruppe.commit();
}

} // namespace tirsanel
