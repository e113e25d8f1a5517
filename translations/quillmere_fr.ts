<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>TMainForm</name>
    <message>
        <location filename="../demo/MainFrm.cpp" line="103"/>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="105"/>
        <source>&amp;New</source>
        <translation>&amp;Nouveau</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="106"/>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="107"/>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="108"/>
        <source>Save &amp;As...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="110"/>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="58"/>
        <source>Try changing text, then opening, closing etc.</source>
        <translation>Modifiez le texte, puis ouvrez, fermez, etc.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="145"/>
        <source>IniPath: </source>
        <translation>IniPath&#xa0;: </translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="117"/>
        <source>New File.txt</source>
        <translation>Nouveau fichier.txt</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="118"/>
        <source>File %s not found.</source>
        <translation>Le fichier %s est introuvable.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="119"/>
        <source>File %s has changed. Should I save? (Custom String)</source>
        <translation>Le fichier %s a été modifié. Dois-je l’enregistrer&#xa0;? (texte personnalisé)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="120"/>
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
        <location filename="../demo/MainFrm.cpp" line="198"/>
        <source>The file %1 is saved as %2, which cannot hold some of its characters. Save it as UTF-8 instead?</source>
        <translation>Le fichier %1 est enregistré en %2, qui ne peut pas représenter certains de ses caractères. L’enregistrer plutôt en UTF-8&#xa0;?</translation>
    </message>
</context>
</TS>
