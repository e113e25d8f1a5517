<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>QFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="123"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer&#xa0;?</translation>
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
        <translation>Ouvrir</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="220"/>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
</context>
<context>
    <name>TOrvane</name>
    <message>
        <location filename="../component/Orvane.h" line="96"/>
        <source>File %s not found.</source>
        <translation>Le fichier %s est introuvable.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="99"/>
        <source>%s is not a regular file and can&apos;t be opened.</source>
        <translation>%s n’est pas un fichier ordinaire et ne peut pas être ouvert.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="102"/>
        <source>File %s has changed. Save Changes?</source>
        <translation>Le fichier %s a été modifié. Enregistrer les modifications&#xa0;?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="103"/>
        <source>Save changes</source>
        <translation>Enregistrer les modifications</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="164"/>
        <source>File %s was changed by another program since it was opened. Overwrite it?</source>
        <translation>Le fichier %s a été modifié par un autre programme depuis son ouverture. L’écraser&#xa0;?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="167"/>
        <source>File %s was changed by another program. Reload it and lose your changes?</source>
        <translation>Le fichier %s a été modifié par un autre programme. Le recharger et perdre vos modifications&#xa0;?</translation>
    </message>
</context>
<context>
    <name>TQtTextView</name>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="708"/>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="709"/>
        <source>&amp;Redo</source>
        <translation>&amp;Rétablir</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="711"/>
        <source>Cu&amp;t</source>
        <translation>Co&amp;uper</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="712"/>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="713"/>
        <source>&amp;Paste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="714"/>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="717"/>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="719"/>
        <source>&amp;Wrap Lines</source>
        <translation>Retour à la &amp;ligne</translation>
    </message>
</context>
</TS>
