<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>TMainForm</name>
    <message>
        <location filename="../demo/MainFrm.cpp" line="122"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="124"/>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="125"/>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="126"/>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="128"/>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="130"/>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="58"/>
        <source>Try changing text, then opening, closing etc.</source>
        <translation>Ändern Sie den Text und öffnen, schließen usw. Sie dann.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="210"/>
        <source>IniPath: </source>
        <translation>IniPath: </translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="182"/>
        <source>New File.txt</source>
        <translation>Neue Datei.txt</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="138"/>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="140"/>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="141"/>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="143"/>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="144"/>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="145"/>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="146"/>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="148"/>
        <source>Select &amp;All</source>
        <translation>Alles a&amp;uswählen</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="150"/>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="152"/>
        <source>Find &amp;Next</source>
        <translation>Wei&amp;tersuchen</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="153"/>
        <source>Find Pre&amp;vious</source>
        <translation>&amp;Vorheriges suchen</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="155"/>
        <source>R&amp;eplace...</source>
        <translation>Erset&amp;zen...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="158"/>
        <source>&amp;Go to Line...</source>
        <translation>&amp;Gehe zu Zeile...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="162"/>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="164"/>
        <source>&amp;Wrap Lines</source>
        <translation>&amp;Zeilen umbrechen</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="167"/>
        <source>Zoom &amp;In</source>
        <translation>Ver&amp;größern</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="169"/>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="171"/>
        <source>&amp;Reset Zoom</source>
        <translation>&amp;Originalgröße</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="173"/>
        <source>&amp;Status Bar</source>
        <translation>&amp;Statusleiste</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="183"/>
        <source>File %s not found.</source>
        <translation>Die Datei %s wurde nicht gefunden.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="184"/>
        <source>File %s has changed. Should I save? (Custom String)</source>
        <translation>Die Datei %s wurde geändert. Soll ich speichern? (eigener Text)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="185"/>
        <source>My Caption</source>
        <translation>Meine Überschrift</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="9"/>
        <source>txt files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="11"/>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="287"/>
        <source>The file %1 is saved as %2, which cannot hold some of its characters. Save it as UTF-8 instead?</source>
        <translation>Die Datei %1 wird als %2 gespeichert, das einige ihrer Zeichen nicht darstellen kann. Stattdessen als UTF-8 speichern?</translation>
    </message>
</context>
</TS>
