#pragma once

#include "storage/WindowSections.h"

#include <QString>

namespace tirsanel {

class SettingsStore;

// Every option of the settings window as plain values, so that the rest of the program
// reads options from here instead of from the window's controls. The values live in
// "settings41.ini", in the settings window's section, each under the property path of its control
// ("AnzeigeMonate.Value", "ShowKWNummern.Checked", ...). Passwords are not part of it:
// they are kept by the PasswordStore.
//
// Reading clamps numbers into their control's range; a value that cannot be read gives
// the default. Writing puts all values into the file in one rewrite.
struct Einstellungen
{
    static inline const QString& Fenster = WindowSections::Settings;
    // Host of the maker's web pages; in the default section, beside the other values
    // that are configuration rather than options of a control.
    static inline const QString WebHostSchluessel = QStringLiteral("WebHost");

    // --- "Darstellung" ---------------------------------------------------------------
    int AnzeigeMonate = 10; // 1 ... 240
    bool ErledigteTermineGrau = false;
    bool ErledigteTermineDurchstreichen = false;
    bool BulletforNormalT = false;
    bool BulletforSpecialT = false;
    bool ModifyFontColor = true;
    bool TermineSortieren = true;
    int TermineSortierenTag = 0;
    bool ShowTagesnummern = false;
    bool ShowKWNummern = true;
    bool ShowJahresZahlen = true;
    bool ShowMonatsnamen = false;
    int HeuteYOffset = 3; // -10000 ... 10000; 99 starts with the first of the month

    // --- "Start && Ende" -------------------------------------------------------------
    bool startminimized = false;
    bool HideMode = false;
    bool SilentMode = false;
    bool SilentModeAlwaysClose = false;
    bool sound = false;
    bool Meldung = false;
    bool ShowBallon = true;
    bool NurEinmalTermineZeigen = false;
    int NurEinmalTermineZeigenTag = 0; // day number of the last start-of-day notice
    int AnzTageErinnern = 1;           // 0 ... 14
    bool DoMouseRestore = false;
    int welcherRand = 0; // 0 left, 1 right, 2 top, 3 bottom
    bool MinimizeOnClose = false;

    // --- "Als Desktophintergrund" ----------------------------------------------------
    bool DHGonMinimizing = false;
    bool DHGonClose = false;     // keep the calendar wallpaper at exit ...
    bool DHGClearOnClose = true; // ... or bring the user's own wallpaper back
    int DHGPosiX = 10;
    int DHGPosiY = 10;
    int DHGBreite = 400; // 4 ... 9999
    int DHGAlpha = 100;  // 1 ... 100
    int DHGDays = 15;    // 4 ... 100
    bool DHGVerlaufX = false;
    bool DHGVerlaufY = true;
    int HeuteYOffsetDHG = 3;
    bool TodoOnDHG = false;
    int DHGNotizenPosiX = 550;
    int DHGNotizenPosiY = 10;
    int DHGNotizenPosiB = 200;
    bool AufgabenOnDHG = false;
    int DHGAufgabenPosiX = 800;
    int DHGAufgabenPosiY = 10;
    int DHGAufgabenPosiB = 200;
    QString DHGAufgabenListeSelection;
    int DHGAufgabenListenProZeile = 5;
    int DHGAufgabenListenYAbstand = 300;
    int JpegQualitaet = 100;        // "Image1.Tag"
    QString EigenesHintergrundbild; // "Panel6.Hint"
    // GNOME's own picture for its dark style, when it has one apart from the light one.
    QString EigenesHintergrundbildDunkel; // "Panel6.HintDunkel"

    // --- "Feiertage && Co." ----------------------------------------------------------
    int FeiertagLand = 0;        // index into the country list, 0 = none
    int FeiertagBundesland = -1; // index among the country's states
    QString AdditionalFT;        // one "1"/"0" per row of "additional.hol"
    QString AndereSpezielleTage; // "AndereSpezielleTageLabel.Hint"

    // --- "Wecker" --------------------------------------------------------------------
    int WeckerMinuten = 15; // 1 ... 1000000
    bool WeckerZumGenauenTermin = true;
    bool DoAkustikBeepPCSpeaker = false;
    bool KlingelbisKlick = false;
    bool WeckerShowN = true; // the alarm's own kind filter: no category
    bool WeckerShowR = true;
    bool WeckerShowG = true;
    bool WeckerShowB = true;
    bool WeckerShowY = true;
    bool WeckerShowST = true;     // series
    int WeckerSpaeterMinuten = 5; // "Später erinnern" rings again after these minutes, 1 ... 1440

    // --- "Synchronisation" -----------------------------------------------------------
    QString ServerURL; // the access key of the sync account
    bool SynchronisationAktiv = false;
    bool useSSL = true;
    QString Benutzername;
    // Base address of the sync service ("sync.example.org", "host:8443", optionally with
    // a path); the scheme follows useSSL. Empty: no service chosen yet.
    QString SyncServer;
    // Web pages "Neues Konto anlegen" and "Konto verwalten"; empty: derived from SyncServer.
    QString SyncNeuesKontoURL;
    QString SyncKontoVerwaltenURL;

    // --- "Wartung" -------------------------------------------------------------------
    int DelTermineAlter = 48; // months, 1 ... 3000
    bool AutoBackupActive = true;
    QString AutoBackupActiveCaption = QStringLiteral("aktivieren:");
    int AutoBackupEveryXDays = 7;    // 1 ... 9999
    int AutoBackupLastBackupTag = 0; // day number of the last automatic backup, 0 = never
    QString AutoBackupLastBackupCaption = QStringLiteral("01.01.2000");
    QString autobackupPath = QStringLiteral("$data$\\Sicherungen");

    // --- "Kategorien" ----------------------------------------------------------------
    int StandardKategorie = 0; // "LBKat.Tag"

    // --- "Debug" ---------------------------------------------------------------------
    bool LogServer = false;
    bool ActivateProxy = false;
    QString ProxyServer;
    QString ProxyPort;
    QString ProxyUsername;

    // --- the window itself -----------------------------------------------------------
    int TabIndex = 0; // page shown last

    // --- configuration ---------------------------------------------------------------
    QString WebHost; // empty: the built-in host of the web pages

    static Einstellungen laden(const SettingsStore& settings);
    bool speichern(SettingsStore& settings) const;

    // Number of days shown on each side of today.
    int Halbbreite() const { return AnzeigeMonate * 15; }

    bool operator==(const Einstellungen&) const = default;
};

} // namespace tirsanel
