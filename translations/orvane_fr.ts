<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>Application</name>
    <message>
        <location filename="../platform/Forms.cpp" line="143"/>
        <location filename="../platform/qt/QtBackend.cpp" line="45"/>
        <source>An unknown error occurred</source>
        <translation>Une erreur inconnue s&apos;est produite</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <location filename="../platform/FileIO.cpp" line="44"/>
        <source>Cannot open file %s</source>
        <translation>Impossible d&apos;ouvrir le fichier %s</translation>
    </message>
    <message>
        <location filename="../platform/FileIO.cpp" line="48"/>
        <location filename="../platform/FileIO.cpp" line="54"/>
        <location filename="../platform/TextFileWork.cpp" line="81"/>
        <source>Cannot create file %s</source>
        <translation>Impossible de créer le fichier %s</translation>
    </message>
    <message>
        <location filename="../platform/FileIO.cpp" line="55"/>
        <source>The file on disk is now damaged; the text is still in the window, unsaved.</source>
        <translation>Le fichier sur le disque est maintenant endommagé ; le texte est toujours dans la fenêtre, non enregistré.</translation>
    </message>
    <message>
        <location filename="../platform/TextFileWork.cpp" line="82"/>
        <source>%s cannot hold some of its characters.</source>
        <translation>%s ne peut pas représenter certains de ses caractères.</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="125"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer&#xa0;?</translation>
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
        <translation>Ouvrir</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="222"/>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
</context>
<context>
    <name>TIniFile</name>
    <message>
        <location filename="../platform/IniFiles.cpp" line="424"/>
        <source>Unable to write to %s</source>
        <translation>Impossible d&apos;écrire dans %s</translation>
    </message>
</context>
<context>
    <name>TOrvane</name>
    <message>
        <location filename="../component/Orvane.h" line="98"/>
        <source>File %s not found.</source>
        <translation>Le fichier %s est introuvable.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="101"/>
        <source>%s is not a regular file and can&apos;t be opened.</source>
        <translation>%s n’est pas un fichier ordinaire et ne peut pas être ouvert.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="104"/>
        <source>File %s has changed. Save Changes?</source>
        <translation>Le fichier %s a été modifié. Enregistrer les modifications&#xa0;?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="105"/>
        <source>Save changes</source>
        <translation>Enregistrer les modifications</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="166"/>
        <source>File %s was changed by another program since it was opened. Overwrite it?</source>
        <translation>Le fichier %s a été modifié par un autre programme depuis son ouverture. L’écraser&#xa0;?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="169"/>
        <source>File %s was changed by another program. Reload it and lose your changes?</source>
        <translation>Le fichier %s a été modifié par un autre programme. Le recharger et perdre vos modifications&#xa0;?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h"/>
        <source>Unsaved changes to %s from %s were found. Recover them?</source>
        <translation>Des modifications non enregistrées de %s du %s ont été trouvées. Les récupérer ?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h"/>
        <source>%s has changed since these changes were made, so they can&apos;t be put back into it. What they hold opens as a new document.</source>
        <translation>%s a changé depuis ces modifications : elles ne peuvent pas y être réappliquées. Leur contenu s’ouvre dans un nouveau document.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h"/>
        <source>Line %s:</source>
        <translation>Ligne %s :</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h"/>
        <source>Unsaved changes to %s can no longer be kept for recovery: %s</source>
        <translation>Les modifications non enregistrées de %s ne peuvent plus être conservées pour une récupération : %s</translation>
    </message>
</context>
<context>
    <name>orvane::TQtEditorPane</name>
    <message>
        <location filename="../platform/qt/QtControls.cpp" line="147"/>
        <source>%1, mixed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="146"/>
        <source>Wrap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="146"/>
        <source>No Wrap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="147"/>
        <source>OVR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="147"/>
        <source>INS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="148"/>
        <source>Overwrite mode: Insert switches back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="148"/>
        <source>Insert mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="149"/>
        <source>%1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="192"/>
        <source>Ln %1, Col %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="199"/>
        <source>%1 selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtEditorPane.cpp" line="200"/>
        <source>counting…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvane::TQtFindBar</name>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="130"/>
        <location filename="../platform/qt/QtFindBar.cpp" line="131"/>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="140"/>
        <source>Find previous (Shift+F3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="141"/>
        <source>Find previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="145"/>
        <source>Find next (F3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="146"/>
        <source>Find next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="147"/>
        <source>Match case</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="149"/>
        <source>Whole words</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="151"/>
        <source>Regular expression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="169"/>
        <source>Close (Escape)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="170"/>
        <source>Close the find bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="175"/>
        <location filename="../platform/qt/QtFindBar.cpp" line="176"/>
        <source>Replace with</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="181"/>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="183"/>
        <source>Replace &amp;&amp; Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="185"/>
        <location filename="../platform/qt/QtFindBar.cpp" line="584"/>
        <location filename="../platform/qt/QtFindBar.cpp" line="608"/>
        <source>Replace All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="473"/>
        <source>Searching… %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="477"/>
        <source>Not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="483"/>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="487"/>
        <source>1 match</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="488"/>
        <source>%1 matches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="490"/>
        <source>Counting… %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="493"/>
        <source>Wrapped to the bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="493"/>
        <source>Wrapped to the top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="494"/>
        <source>%1 · %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="570"/>
        <source>Replaced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="585"/>
        <source>Replacing “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="594"/>
        <location filename="../platform/qt/QtFindBar.cpp" line="634"/>
        <source>Replace All cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="609"/>
        <source>Replacing every match changes more text than the undo history keeps, so it can&apos;t be undone.

Replace them all anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtFindBar.cpp" line="635"/>
        <source>%1 replaced</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvane::TQtGoToLine</name>
    <message>
        <location filename="../platform/qt/QtGoToLine.cpp" line="36"/>
        <source>Go to Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../platform/qt/QtGoToLine.cpp" line="45"/>
        <source>Line (%1–%2):</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>orvane::TQtTextView</name>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="71"/>
        <source>Document</source>
        <translation>Document</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1003"/>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1004"/>
        <source>&amp;Redo</source>
        <translation>&amp;Rétablir</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1006"/>
        <source>Cu&amp;t</source>
        <translation>Co&amp;uper</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1007"/>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1008"/>
        <source>&amp;Paste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1009"/>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1012"/>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="1014"/>
        <source>&amp;Wrap Lines</source>
        <translation>Retour à la &amp;ligne</translation>
    </message>
</context>
</TS>
