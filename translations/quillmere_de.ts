<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>TMainForm</name>
    <message>
        <location filename="../demo/MainFrm.cpp" line="103"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="105"/>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="106"/>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="107"/>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="108"/>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="110"/>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="58"/>
        <source>Try changing text, then opening, closing etc.</source>
        <translation>Ändern Sie den Text und öffnen, schließen usw. Sie dann.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="145"/>
        <source>IniPath: </source>
        <translation>IniPath: </translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="117"/>
        <source>New File.txt</source>
        <translation>Neue Datei.txt</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="118"/>
        <source>File %s not found.</source>
        <translation>Die Datei %s wurde nicht gefunden.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="119"/>
        <source>File %s has changed. Should I save? (Custom String)</source>
        <translation>Die Datei %s wurde geändert. Soll ich speichern? (eigener Text)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="120"/>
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
        <location filename="../demo/MainFrm.cpp" line="198"/>
        <source>The file %1 is saved as %2, which cannot hold some of its characters. Save it as UTF-8 instead?</source>
        <translation>Die Datei %1 wird als %2 gespeichert, das einige ihrer Zeichen nicht darstellen kann. Stattdessen als UTF-8 speichern?</translation>
    </message>
</context>
</TS>
