<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>TMainForm</name>
    <message>
        <location filename="../demo/MainFrm.cpp" line="122"/>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="124"/>
        <source>&amp;New</source>
        <translation>&amp;Nouveau</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="125"/>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="126"/>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="128"/>
        <source>Save &amp;As...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="130"/>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="58"/>
        <source>Try changing text, then opening, closing etc.</source>
        <translation>Modifiez le texte, puis ouvrez, fermez, etc.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="210"/>
        <source>IniPath: </source>
        <translation>IniPath&#xa0;: </translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="182"/>
        <source>New File.txt</source>
        <translation>Nouveau fichier.txt</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="138"/>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="140"/>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="141"/>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="143"/>
        <source>Cu&amp;t</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="144"/>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="145"/>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="146"/>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="148"/>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="150"/>
        <source>&amp;Find...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="152"/>
        <source>Find &amp;Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="153"/>
        <source>Find Pre&amp;vious</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="155"/>
        <source>R&amp;eplace...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="158"/>
        <source>&amp;Go to Line...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="162"/>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="164"/>
        <source>&amp;Wrap Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="167"/>
        <source>Zoom &amp;In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="169"/>
        <source>Zoom &amp;Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="171"/>
        <source>&amp;Reset Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="173"/>
        <source>&amp;Status Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="183"/>
        <source>File %s not found.</source>
        <translation>Le fichier %s est introuvable.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="184"/>
        <source>File %s has changed. Should I save? (Custom String)</source>
        <translation>Le fichier %s a été modifié. Dois-je l’enregistrer&#xa0;? (texte personnalisé)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="185"/>
        <source>My Caption</source>
        <translation>Mon titre</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="9"/>
        <source>txt files (*.txt)</source>
        <translation>Fichiers texte (*.txt)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="11"/>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="287"/>
        <source>The file %1 is saved as %2, which cannot hold some of its characters. Save it as UTF-8 instead?</source>
        <translation>Le fichier %1 est enregistré en %2, qui ne peut pas représenter certains de ses caractères. L’enregistrer plutôt en UTF-8&#xa0;?</translation>
    </message>
</context>
</TS>
