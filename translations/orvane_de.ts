<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>Application</name>
    <message>
        <location filename="../platform/Forms.cpp" line="143"/>
        <location filename="../platform/qt/QtBackend.cpp" line="45"/>
        <source>An unknown error occurred</source>
        <translation>Ein unbekannter Fehler ist aufgetreten</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <location filename="../platform/FileIO.cpp" line="44"/>
        <source>Cannot open file %s</source>
        <translation>Datei %s kann nicht geöffnet werden</translation>
    </message>
    <message>
        <location filename="../platform/FileIO.cpp" line="48"/>
        <location filename="../platform/FileIO.cpp" line="54"/>
        <location filename="../platform/TextFileWork.cpp" line="81"/>
        <source>Cannot create file %s</source>
        <translation>Datei %s kann nicht erstellt werden</translation>
    </message>
    <message>
        <location filename="../platform/FileIO.cpp" line="55"/>
        <source>The file on disk is now damaged; the text is still in the window, unsaved.</source>
        <translation>Die Datei auf dem Datenträger ist jetzt beschädigt; der Text steht noch ungespeichert im Fenster.</translation>
    </message>
    <message>
        <location filename="../platform/TextFileWork.cpp" line="82"/>
        <source>%s cannot hold some of its characters.</source>
        <translation>%s kann einige seiner Zeichen nicht darstellen.</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="125"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Soll die Datei ersetzt werden?</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="136"/>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>TFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="222"/>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="222"/>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
</context>
<context>
    <name>TIniFile</name>
    <message>
        <location filename="../platform/IniFiles.cpp" line="424"/>
        <source>Unable to write to %s</source>
        <translation>In %s kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>TOrvane</name>
    <message>
        <location filename="../component/Orvane.h" line="98"/>
        <source>File %s not found.</source>
        <translation>Die Datei %s wurde nicht gefunden.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="101"/>
        <source>%s is not a regular file and can&apos;t be opened.</source>
        <translation>%s ist keine normale Datei und kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="104"/>
        <source>File %s has changed. Save Changes?</source>
        <translation>Die Datei %s wurde geändert. Änderungen speichern?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="105"/>
        <source>Save changes</source>
        <translation>Änderungen speichern</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="166"/>
        <source>File %s was changed by another program since it was opened. Overwrite it?</source>
        <translation>Die Datei %s wurde seit dem Öffnen von einem anderen Programm geändert. Überschreiben?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="169"/>
        <source>File %s was changed by another program. Reload it and lose your changes?</source>
        <translation>Die Datei %s wurde von einem anderen Programm geändert. Neu laden und Ihre Änderungen verwerfen?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h"/>
        <source>Unsaved changes to %s from %s were found. Recover them?</source>
        <translation>Ungespeicherte Änderungen an %s vom %s wurden gefunden. Wiederherstellen?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h"/>
        <source>%s has changed since these changes were made, so they can&apos;t be put back into it. What they hold opens as a new document.</source>
        <translation>%s wurde seit diesen Änderungen verändert, deshalb können sie nicht wieder eingefügt werden. Ihr Inhalt wird als neues Dokument geöffnet.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h"/>
        <source>Line %s:</source>
        <translation>Zeile %s:</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h"/>
        <source>Unsaved changes to %s can no longer be kept for recovery: %s</source>
        <translation>Ungespeicherte Änderungen an %s können nicht mehr für eine Wiederherstellung aufbewahrt werden: %s</translation>
    </message>
</context>
<context>
    <name>orvane::TQtEditorPane</name>
    <message>
        <location filename="../platform/qt/QtControls.cpp" line="147"/>
        <source>%1, mixed</source>
        <translation>%1, gemischt</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="146"/>
        <source>Wrap</source>
        <translation>Umbruch</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="146"/>
        <source>No Wrap</source>
        <translation>Kein Umbruch</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="147"/>
        <source>OVR</source>
        <translation>ÜB</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="147"/>
        <source>INS</source>
        <translation>EINF</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="148"/>
        <source>Overwrite mode: Insert switches back</source>
        <translation>Überschreibmodus: Einfg schaltet zurück</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="148"/>
        <source>Insert mode</source>
        <translation>Einfügemodus</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="149"/>
        <source>%1%</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="192"/>
        <source>Ln %1, Col %2</source>
        <translation>Z. %1, Sp. %2</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="199"/>
        <source>%1 selected</source>
        <translation>%1 ausgewählt</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="200"/>
        <source>counting…</source>
        <translation>wird gezählt…</translation>
    </message>
</context>
<context>
    <name>orvane::TQtFindBar</name>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="130"/>
        <location filename="../platform/qt/QtFindBar.cpp" line="131"/>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="140"/>
        <source>Find previous (Shift+F3)</source>
        <translation>Vorheriges suchen (Umschalt+F3)</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="141"/>
        <source>Find previous</source>
        <translation>Vorheriges suchen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="145"/>
        <source>Find next (F3)</source>
        <translation>Nächstes suchen (F3)</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="146"/>
        <source>Find next</source>
        <translation>Nächstes suchen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="147"/>
        <source>Match case</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="149"/>
        <source>Whole words</source>
        <translation>Ganze Wörter</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="151"/>
        <source>Regular expression</source>
        <translation>Regulärer Ausdruck</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="169"/>
        <source>Close (Escape)</source>
        <translation>Schließen (Esc)</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="170"/>
        <source>Close the find bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="175"/>
        <location filename="../platform/qt/QtFindBar.cpp" line="176"/>
        <source>Replace with</source>
        <translation>Ersetzen durch</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="181"/>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="183"/>
        <source>Replace &amp;&amp; Find</source>
        <translation>Ersetzen &amp;&amp; suchen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="185"/>
        <location filename="../platform/qt/QtFindBar.cpp" line="584"/>
        <location filename="../platform/qt/QtFindBar.cpp" line="608"/>
        <source>Replace All</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="473"/>
        <source>Searching… %1%</source>
        <translation>Suche … %1 %</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="477"/>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="483"/>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="487"/>
        <source>1 match</source>
        <translation>1 Treffer</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="488"/>
        <source>%1 matches</source>
        <translation>%1 Treffer</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="490"/>
        <source>Counting… %1%</source>
        <translation>Zähle … %1 %</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="493"/>
        <source>Wrapped to the bottom</source>
        <translation>Vom Ende her fortgesetzt</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="493"/>
        <source>Wrapped to the top</source>
        <translation>Vom Anfang an fortgesetzt</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="494"/>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="570"/>
        <source>Replaced</source>
        <translation>Ersetzt</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="585"/>
        <source>Replacing “%1”</source>
        <translation>„%1“ wird ersetzt</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="594"/>
        <location filename="../platform/qt/QtFindBar.cpp" line="634"/>
        <source>Replace All cancelled</source>
        <translation>Alle ersetzen abgebrochen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="609"/>
        <source>Replacing every match changes more text than the undo history keeps, so it can&apos;t be undone.

Replace them all anyway?</source>
        <translation>Alle Treffer zu ersetzen ändert mehr Text, als der Rückgängig-Verlauf fasst; es lässt sich daher nicht rückgängig machen.

Trotzdem alle ersetzen?</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="635"/>
        <source>%1 replaced</source>
        <translation>%1 ersetzt</translation>
    </message>
</context>
<context>
    <name>orvane::TQtGoToLine</name>
    <message>
        <location filename="../platform/qt/QtGoToLine.cpp" line="36"/>
        <source>Go to Line</source>
        <translation>Gehe zu Zeile</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtGoToLine.cpp" line="45"/>
        <source>Line (%1–%2):</source>
        <translation>Zeile (%1–%2):</translation>
    </message>
</context>
<context>
    <name>orvane::TQtTextView</name>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="71"/>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1003"/>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1004"/>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1006"/>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1007"/>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1008"/>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1009"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1012"/>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1014"/>
        <source>&amp;Wrap Lines</source>
        <translation>Zeilen &amp;umbrechen</translation>
    </message>
</context>
</TS>
