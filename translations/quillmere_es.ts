<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en">
<context>
    <name>TMainForm</name>
    <message>
        <location filename="../demo/MainFrm.cpp" line="103"/>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="105"/>
        <source>&amp;New</source>
        <translation>&amp;Nuevo</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="106"/>
        <source>&amp;Open...</source>
        <translation>&amp;Abrir...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="107"/>
        <source>&amp;Save</source>
        <translation>&amp;Guardar</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="108"/>
        <source>Save &amp;As...</source>
        <translation>Guardar &amp;como...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="110"/>
        <source>E&amp;xit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="58"/>
        <source>Try changing text, then opening, closing etc.</source>
        <translation>Cambie el texto y luego abra, cierre, etc.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="145"/>
        <source>IniPath: </source>
        <translation>IniPath: </translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="117"/>
        <source>New File.txt</source>
        <translation>Archivo nuevo.txt</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="118"/>
        <source>File %s not found.</source>
        <translation>No se encontró el archivo %s.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="119"/>
        <source>File %s has changed. Should I save? (Custom String)</source>
        <translation>El archivo %s ha cambiado. ¿Lo guardo? (texto personalizado)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="120"/>
        <source>My Caption</source>
        <translation>Mi título</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="9"/>
        <source>txt files (*.txt)</source>
        <translation>Archivos de texto (*.txt)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="11"/>
        <source>All files (*)</source>
        <translation>Todos los archivos (*)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="198"/>
        <source>The file %1 is saved as %2, which cannot hold some of its characters. Save it as UTF-8 instead?</source>
        <translation>El archivo %1 se guarda como %2, que no puede representar algunos de sus caracteres. ¿Guardarlo como UTF-8?</translation>
    </message>
</context>
</TS>
