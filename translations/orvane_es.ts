<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en">
<context>
    <name>QFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="123"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ya existe.
¿Desea reemplazarlo?</translation>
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
        <translation>Abrir</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="220"/>
        <source>Save As</source>
        <translation>Guardar como</translation>
    </message>
</context>
<context>
    <name>TOrvane</name>
    <message>
        <location filename="../component/Orvane.h" line="96"/>
        <source>File %s not found.</source>
        <translation>No se encontró el archivo %s.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="99"/>
        <source>%s is not a regular file and can&apos;t be opened.</source>
        <translation>%s no es un archivo normal y no se puede abrir.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="102"/>
        <source>File %s has changed. Save Changes?</source>
        <translation>El archivo %s ha cambiado. ¿Guardar los cambios?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="103"/>
        <source>Save changes</source>
        <translation>Guardar los cambios</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="164"/>
        <source>File %s was changed by another program since it was opened. Overwrite it?</source>
        <translation>Otro programa ha modificado el archivo %s desde que se abrió. ¿Sobrescribirlo?</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="167"/>
        <source>File %s was changed by another program. Reload it and lose your changes?</source>
        <translation>Otro programa ha modificado el archivo %s. ¿Volver a cargarlo y perder sus cambios?</translation>
    </message>
</context>
<context>
    <name>TQtTextView</name>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="708"/>
        <source>&amp;Undo</source>
        <translation>&amp;Deshacer</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="709"/>
        <source>&amp;Redo</source>
        <translation>&amp;Rehacer</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="711"/>
        <source>Cu&amp;t</source>
        <translation>Cor&amp;tar</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="712"/>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="713"/>
        <source>&amp;Paste</source>
        <translation>&amp;Pegar</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="714"/>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="717"/>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="719"/>
        <source>&amp;Wrap Lines</source>
        <translation>&amp;Ajustar líneas</translation>
    </message>
</context>
</TS>
