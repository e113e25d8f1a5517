<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>EditorWindow</name>
    <message>
        <location filename="../main.cpp" line="38"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="39"/>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="41"/>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="43"/>
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="45"/>
        <source>&amp;Clear Recent</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="46"/>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="48"/>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="51"/>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="54"/>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="67"/>
        <source>Untitled.txt</source>
        <translation>Unbenannt.txt</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="75"/>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="77"/>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="80"/>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="117"/>
        <source>Cannot open %1:
%2</source>
        <translation>%1 kann nicht geöffnet werden:
%2</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="125"/>
        <source>Cannot save %1:
%2</source>
        <translation>%1 kann nicht gespeichert werden:
%2</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="129"/>
        <location filename="../main.cpp" line="145"/>
        <source>Full Editor</source>
        <translation>Full Editor</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="133"/>
        <source>%1[*] - Full Editor</source>
        <translation>%1[*] – Full Editor</translation>
    </message>
</context>
</TS>
