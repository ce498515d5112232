<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>MessageBox</name>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
<context>
    <name>UnsavedChanges</name>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
</context>
<context>
    <name>plinder::DocumentSearch</name>
    <message>
        <source>Nothing to find</source>
        <translation>Nichts zu suchen</translation>
    </message>
    <message>
        <source>Invalid regular expression: %1 (at character %2)</source>
        <translation>Ungültiger regulärer Ausdruck: %1 (bei Zeichen %2)</translation>
    </message>
</context>
<context>
    <name>plinder::EditCommands</name>
    <message>
        <source>The clipboard holds nothing that can be pasted.</source>
        <translation>Die Zwischenablage enthält nichts, was eingefügt werden kann.</translation>
    </message>
</context>
<context>
    <name>plinder::FileCommands</name>
    <message>
        <source>Configuration (*.cfg)</source>
        <translation>Konfiguration (*.cfg)</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>Öffnen nicht möglich: %1</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cannot save %1</source>
        <translation>Speichern nicht möglich: %1</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1 can be read but not saved as it is: %2. Shorten it, or copy what you need into a new document, before saving.</source>
        <translation>%1 kann gelesen, aber so nicht gespeichert werden: %2. Kürzen Sie das Dokument oder kopieren Sie das Benötigte vor dem Speichern in ein neues Dokument.</translation>
    </message>
    <message>
        <source>%1 has changed on disk since it was opened or last saved.

Overwrite it with this document?</source>
        <translation>%1 wurde auf dem Datenträger geändert, seit es geöffnet oder zuletzt gespeichert wurde.

Mit diesem Dokument überschreiben?</translation>
    </message>
    <message>
        <source>%1 has been deleted or moved since it was opened or last saved.

Save it there again?</source>
        <translation>%1 wurde gelöscht oder verschoben, seit es geöffnet oder zuletzt gespeichert wurde.

Erneut dort speichern?</translation>
    </message>
</context>
<context>
    <name>plinder::FileError</name>
    <message>
        <source>no space left</source>
        <translation>kein Speicherplatz mehr frei</translation>
    </message>
    <message>
        <source>file too large</source>
        <translation>Datei zu groß</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>access denied (read-only file system)</source>
        <translation>Zugriff verweigert (schreibgeschütztes Dateisystem)</translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation>ist ein Ordner</translation>
    </message>
    <message>
        <source>folder not found</source>
        <translation>Ordner nicht gefunden</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>input/output error</source>
        <translation>Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>cannot be accessed</source>
        <translation>kein Zugriff möglich</translation>
    </message>
    <message>
        <source>is not a file</source>
        <translation>ist keine Datei</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>kein Dateiname</translation>
    </message>
    <message>
        <source>file too large to open again (%1; Plinder opens up to %2)</source>
        <translation>Datei zu groß, um wieder geöffnet zu werden (%1; Plinder öffnet bis zu %2)</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 Zeichen</translation>
    </message>
    <message>
        <source>%1 as RTF</source>
        <translation>%1 als RTF</translation>
    </message>
    <message>
        <source>too many paragraphs and table cells</source>
        <translation>zu viele Absätze und Tabellenzellen</translation>
    </message>
    <message>
        <source>%1; the old content is kept in %2</source>
        <translation>%1; der alte Inhalt ist in %2 erhalten</translation>
    </message>
</context>
<context>
    <name>plinder::FindBar</name>
    <message>
        <source>Match &amp;case</source>
        <translation>Groß-/&amp;Kleinschreibung</translation>
    </message>
    <message>
        <source>Wh&amp;ole words</source>
        <translation>Nur &amp;ganze Wörter</translation>
    </message>
    <message>
        <source>Re&amp;gular expression</source>
        <translation>&amp;Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>P&amp;revious</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Weiter</translation>
    </message>
    <message>
        <source>Re&amp;place</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>Replace A&amp;ll</source>
        <translation>Alle erse&amp;tzen</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Fin&amp;d:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>Replace wi&amp;th:</source>
        <translation>Ersetzen d&amp;urch:</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Search wrapped round to the start of the document</source>
        <translation>Suche am Anfang des Dokuments fortgesetzt</translation>
    </message>
    <message>
        <source>Search wrapped round to the end of the document</source>
        <translation>Suche am Ende des Dokuments fortgesetzt</translation>
    </message>
    <message>
        <source>Replaced: %1</source>
        <translation>Ersetzt: %1</translation>
    </message>
    <message>
        <source>The document would grow too large: nothing was replaced</source>
        <translation>Das Dokument würde zu groß: Es wurde nichts ersetzt</translation>
    </message>
</context>
<context>
    <name>plinder::KeptMarkers</name>
    <message>
        <source>Comment: %1</source>
        <translation>Kommentar: %1</translation>
    </message>
    <message>
        <source>Endnote %1: %2</source>
        <translation>Endnote %1: %2</translation>
    </message>
    <message>
        <source>Footnote %1: %2</source>
        <translation>Fußnote %1: %2</translation>
    </message>
</context>
<context>
    <name>plinder::LinkText</name>
    <message>
        <source>%1 is on another computer</source>
        <translation>%1 liegt auf einem anderen Computer</translation>
    </message>
    <message>
        <source>it asks the mail program to attach a file</source>
        <translation>er lässt das E-Mail-Programm eine Datei anhängen</translation>
    </message>
    <message>
        <source>%1 is a folder, and links in a document never open folders</source>
        <translation>%1 ist ein Ordner, und Links in einem Dokument öffnen nie Ordner</translation>
    </message>
    <message>
        <source>%1 names a program or a launcher</source>
        <translation>%1 bezeichnet ein Programm oder einen Starter</translation>
    </message>
    <message>
        <source>%1 is not an ordinary file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>%1 is a program or a launcher, and links in a document never start programs</source>
        <translation>%1 ist ein Programm oder ein Starter, und Links in einem Dokument starten nie Programme</translation>
    </message>
    <message>
        <source>This link is not followed: %1.</source>
        <translation>Dieser Link wird nicht geöffnet: %1.</translation>
    </message>
    <message>
        <source>Open %1?</source>
        <translation>%1 öffnen?</translation>
    </message>
</context>
<context>
    <name>plinder::PicturePlaceholder</name>
    <message>
        <source>Picture %1 × %2 not shown</source>
        <translation>Bild %1 × %2 nicht angezeigt</translation>
    </message>
</context>
<context>
    <name>plinder::PrintCommands</name>
    <message>
        <source>Page Setup</source>
        <translation>Seite einrichten</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
</context>
<context>
    <name>plinder::ProgramArguments</name>
    <message>
        <source>Edits configuration files.</source>
        <translation>Bearbeitet Konfigurationsdateien.</translation>
    </message>
    <message>
        <source>Files to open, each in its own document window.</source>
        <translation>Zu öffnende Dateien, jede in einem eigenen Dokumentfenster.</translation>
    </message>
    <message>
        <source>[FILE...]</source>
        <translation>[DATEI...]</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Weitere Informationen mit „%1 --help“.</translation>
    </message>
</context>
<context>
    <name>plinder::RecentFiles</name>
    <message>
        <source>%1 no longer exists. It has been taken off the list of recent files.</source>
        <translation>%1 gibt es nicht mehr. Die Datei wurde aus der Liste der zuletzt geöffneten Dateien entfernt.</translation>
    </message>
</context>
<context>
    <name>plinder::RichTextBox</name>
    <message>
        <source>%1 (Ctrl+click to follow)</source>
        <translation>%1 (Strg+Klick folgt dem Link)</translation>
    </message>
</context>
<context>
    <name>plinder::StatusBar</name>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>plinder::ToolBar</name>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Align Left</source>
        <translation>Linksbündig</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Zentriert</translation>
    </message>
    <message>
        <source>Align Right</source>
        <translation>Rechtsbündig</translation>
    </message>
</context>
<context>
    <name>plinder::frmAbout</name>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation>Systeminformationen sind zurzeit nicht verfügbar</translation>
    </message>
    <message>
        <source>Tired of programs that require you to edit cfg files? Promted to input information at program start-up you dont want to complete? Plinder edits all cfg files! Plus for programmers that want to make their own cfg files, or edit ones that your utility made and you dont like, this ones for you!</source>
        <translation>Genug von Programmen, deren cfg-Dateien Sie von Hand bearbeiten müssen? Fragt ein Programm beim Start nach Angaben, die Sie nicht machen wollen? Plinder bearbeitet alle cfg-Dateien! Und für Programmierer, die eigene cfg-Dateien anlegen oder die ihres Werkzeugs ändern wollen, ist es genau das Richtige!</translation>
    </message>
    <message>
        <source>Warning: Plinder saves documents in rich text format. Keep a copy of any configuration file before you save over it, so that the program that reads it can still do so.</source>
        <translation>Warnung: Plinder speichert Dokumente im Rich-Text-Format. Bewahren Sie eine Kopie jeder Konfigurationsdatei auf, bevor Sie sie überschreiben, damit das Programm, das sie liest, das weiterhin kann.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>&amp;Systeminfo...</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>The registry value %1 holds no data</source>
        <translation>Der Registrierungswert %1 enthält keine Daten</translation>
    </message>
    <message>
        <source>Cannot start %1</source>
        <translation>%1 kann nicht gestartet werden</translation>
    </message>
</context>
<context>
    <name>plinder::frmDocument</name>
    <message>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
</context>
<context>
    <name>plinder::frmMain</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Page Set&amp;up...</source>
        <translation>Seite ein&amp;richten...</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Symbolleiste</translation>
    </message>
    <message>
        <source>Status &amp;Bar</source>
        <translation>Status&amp;leiste</translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation>&amp;Neues Fenster</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>Ü&amp;berlappend</translation>
    </message>
    <message>
        <source>Tile &amp;Horizontal</source>
        <translation>&amp;Untereinander</translation>
    </message>
    <message>
        <source>Tile &amp;Vertical</source>
        <translation>N&amp;ebeneinander</translation>
    </message>
    <message>
        <source>&amp;Arrange Icons</source>
        <translation>&amp;Symbole anordnen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Info</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Find Pre&amp;vious</source>
        <translation>&amp;Vorheriges suchen</translation>
    </message>
    <message>
        <source>R&amp;eplace...</source>
        <translation>Erse&amp;tzen...</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>Wieder&amp;holen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>A&amp;lles auswählen</translation>
    </message>
    <message>
        <source>&amp;Recent Files</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>&amp;Liste leeren</translation>
    </message>
</context>
<context>
    <name>plinder::frmSplash</name>
    <message>
        <source>Warning: this program is for advanced programmers...if a file is damaged its your own fault!</source>
        <translation>Warnung: Dieses Programm ist für fortgeschrittene Programmierer... wenn eine Datei beschädigt wird, sind Sie selbst schuld!</translation>
    </message>
</context>
<context>
    <name>plinder::frmTip</name>
    <message>
        <source>That the %1 file was not found? </source>
        <translation>Dass die Datei %1 nicht gefunden wurde? </translation>
    </message>
    <message>
        <source>Create a text file named %1 using NotePad with 1 tip per line. </source>
        <translation>Legen Sie mit einem Texteditor eine Textdatei namens %1 an, mit einem Tipp pro Zeile. </translation>
    </message>
    <message>
        <source>Then place it in the same directory as the application. </source>
        <translation>Legen Sie sie dann in denselben Ordner wie das Programm. </translation>
    </message>
    <message>
        <source>Tip of the Day</source>
        <translation>Tipp des Tages</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Next Tip</source>
        <translation>&amp;Nächster Tipp</translation>
    </message>
    <message>
        <source>Did you know...</source>
        <translation>Wussten Sie schon...</translation>
    </message>
    <message>
        <source>&amp;Show Tips at Startup</source>
        <translation>Tipps beim &amp;Start anzeigen</translation>
    </message>
</context>
<context>
    <name>plinder::RecoveryCopies</name>
    <message>
        <source>No recovery copy is kept: %1</source>
        <translation>Es wird keine Wiederherstellungskopie angelegt: %1</translation>
    </message>
    <message>
        <source>No recovery copy of %1 was written: not enough memory</source>
        <translation>Keine Wiederherstellungskopie von %1 geschrieben: nicht genug Speicher</translation>
    </message>
    <message>
        <source>too large to read back</source>
        <translation>zu groß, um wieder gelesen zu werden</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>No recovery copy of %1 was written: %2</source>
        <translation>Keine Wiederherstellungskopie von %1 geschrieben: %2</translation>
    </message>
    <message>
        <source>damaged: %1</source>
        <translation>beschädigt: %1</translation>
    </message>
    <message>
        <source>no document window could be opened</source>
        <translation>es konnte kein Dokumentfenster geöffnet werden</translation>
    </message>
    <message>
        <source>the copy is a link</source>
        <translation>die Kopie ist eine Verknüpfung</translation>
    </message>
</context>
<context>
    <name>plinder::RecoveryText</name>
    <message>
        <source>%1 cannot be made: %2</source>
        <translation>%1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a folder of its own (a link or a file)</source>
        <translation>%1 ist kein eigener Ordner (eine Verknüpfung oder eine Datei)</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>%1 belongs to another user</source>
        <translation>%1 gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>%1 cannot be made private: %2</source>
        <translation>%1 kann nicht privat gemacht werden: %2</translation>
    </message>
    <message>
        <source>the lock in %1 cannot be taken</source>
        <translation>die Sperre in %1 kann nicht gesetzt werden</translation>
    </message>
    <message>
        <source>damaged: its record cannot be read</source>
        <translation>beschädigt: die Angaben zur Kopie sind unlesbar</translation>
    </message>
    <message>
        <source>damaged: the copy is missing</source>
        <translation>beschädigt: die Kopie fehlt</translation>
    </message>
    <message>
        <source>too large to read back</source>
        <translation>zu groß, um wieder gelesen zu werden</translation>
    </message>
</context>
<context>
    <name>plinder::frmRecover</name>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <translation>&amp;Später</translation>
    </message>
    <message>
        <source>Recover Documents</source>
        <translation>Dokumente wiederherstellen</translation>
    </message>
    <message>
        <source>When %1 last ended, these documents had changes that were not saved. Restore opens them again, unsaved; Discard throws the changes away; Later keeps them for the next start.</source>
        <translation>Als %1 zuletzt beendet wurde, hatten diese Dokumente ungespeicherte Änderungen. „Wiederherstellen“ öffnet sie wieder, ungespeichert; „Verwerfen“ verwirft die Änderungen; „Später“ hebt sie für den nächsten Start auf.</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Geschrieben</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Older copies were removed to keep the recovery folder within %1: %2.</source>
        <translation>Ältere Kopien wurden entfernt, damit der Wiederherstellungsordner %1 nicht überschreitet: %2.</translation>
    </message>
    <message>
        <source>file saved after this copy was made</source>
        <translation>Datei nach dieser Kopie gespeichert</translation>
    </message>
    <message>
        <source>file changed since it was opened</source>
        <translation>Datei seit dem Öffnen geändert</translation>
    </message>
    <message>
        <source>file gone</source>
        <translation>Datei nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>(unknown document)</source>
        <translation>(unbekanntes Dokument)</translation>
    </message>
    <message>
        <source>never saved</source>
        <translation>nie gespeichert</translation>
    </message>
    <message>
        <source>unsaved changes</source>
        <translation>ungespeicherte Änderungen</translation>
    </message>
    <message>
        <source>These copies cannot be restored. Discard removes them; Later keeps them.</source>
        <translation>Diese Kopien können nicht wiederhergestellt werden. „Verwerfen“ entfernt sie; „Später“ hebt sie auf.</translation>
    </message>
    <message>
        <source>Discard the documents listed? The changes in them are lost.</source>
        <translation>Die aufgeführten Dokumente verwerfen? Ihre Änderungen gehen verloren.</translation>
    </message>
    <message>
        <source>No recovery copies are kept: %1</source>
        <translation>Es werden keine Wiederherstellungskopien angelegt: %1</translation>
    </message>
</context>
</TS>
