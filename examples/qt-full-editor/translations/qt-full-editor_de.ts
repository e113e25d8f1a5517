<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>EditorWindow</name>
    <message>
        <location filename="../main.cpp" line="40"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="41"/>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="43"/>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="45"/>
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="47"/>
        <source>&amp;Clear Recent</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="48"/>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="50"/>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="53"/>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="56"/>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="62"/>
        <location filename="../main.cpp" line="70"/>
        <source>Untitled.txt</source>
        <translation>Unbenannt.txt</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="78"/>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="80"/>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="83"/>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="120"/>
        <source>Cannot open %1:
%2</source>
        <translation>%1 kann nicht geöffnet werden:
%2</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="128"/>
        <source>Cannot save %1:
%2</source>
        <translation>%1 kann nicht gespeichert werden:
%2</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="132"/>
        <location filename="../main.cpp" line="148"/>
        <source>Full Editor</source>
        <translation>Full Editor</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="136"/>
        <source>%1[*] - Full Editor</source>
        <translation>%1[*] – Full Editor</translation>
    </message>
</context>
</TS>
