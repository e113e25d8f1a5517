<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>QFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="123"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Soll die Datei ersetzt werden?</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="134"/>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>TFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="220"/>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="220"/>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
</context>
<context>
    <name>TOrvane</name>
    <message>
        <location filename="../component/Orvane.h" line="96"/>
        <source>File %s not found.</source>
        <translation>Die Datei %s wurde nicht gefunden.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="99"/>
        <source>%s is not a regular file and can&apos;t be opened.</source>
        <translation>%s ist keine normale Datei und kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="102"/>
        <source>File %s has changed. Save Changes?</source>
        <translation>Die Datei %s wurde geändert. Änderungen speichern?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="103"/>
        <source>Save changes</source>
        <translation>Änderungen speichern</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="164"/>
        <source>File %s was changed by another program since it was opened. Overwrite it?</source>
        <translation>Die Datei %s wurde seit dem Öffnen von einem anderen Programm geändert. Überschreiben?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="167"/>
        <source>File %s was changed by another program. Reload it and lose your changes?</source>
        <translation>Die Datei %s wurde von einem anderen Programm geändert. Neu laden und Ihre Änderungen verwerfen?</translation>
    </message>
</context>
<context>
    <name>TQtTextView</name>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="708"/>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="709"/>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="711"/>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="712"/>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="713"/>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="714"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="717"/>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="719"/>
        <source>&amp;Wrap Lines</source>
        <translation>Zeilen &amp;umbrechen</translation>
    </message>
</context>
</TS>
