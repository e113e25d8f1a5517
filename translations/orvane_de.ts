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
        <location filename="../platform/FileIO.cpp" line="40"/>
        <source>Cannot open file %s</source>
        <translation>Datei %s kann nicht geöffnet werden</translation>
    </message>
    <message>
        <location filename="../platform/FileIO.cpp" line="44"/>
        <location filename="../platform/FileIO.cpp" line="50"/>
        <location filename="../platform/TextFileWork.cpp" line="81"/>
        <source>Cannot create file %s</source>
        <translation>Datei %s kann nicht erstellt werden</translation>
    </message>
    <message>
        <location filename="../platform/FileIO.cpp" line="51"/>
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
        <location filename="../platform/IniFiles.cpp" line="428"/>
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
</context>
<context>
    <name>orvane::TQtTextView</name>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="71"/>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="889"/>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="890"/>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="892"/>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="893"/>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="894"/>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="895"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="898"/>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="900"/>
        <source>&amp;Wrap Lines</source>
        <translation>Zeilen &amp;umbrechen</translation>
    </message>
</context>
</TS>
