<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>EditorWindow</name>
    <message>
        <location filename="../main.cpp" line="40"/>
        <source>&amp;File</source>
        <translation>&amp;ملف</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="41"/>
        <source>&amp;New</source>
        <translation>&amp;جديد</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="43"/>
        <source>&amp;Open...</source>
        <translation>&amp;فتح...</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="45"/>
        <source>Open &amp;Recent</source>
        <translation>الملفات ال&amp;أخيرة</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="47"/>
        <source>&amp;Clear Recent</source>
        <translation>&amp;مسح القائمة</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="48"/>
        <source>&amp;Save</source>
        <translation>&amp;حفظ</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="50"/>
        <source>Save &amp;As...</source>
        <translation>حفظ &amp;باسم...</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="53"/>
        <source>E&amp;xit</source>
        <translation>&amp;خروج</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="56"/>
        <source>File</source>
        <translation>ملف</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="62"/>
        <location filename="../main.cpp" line="70"/>
        <source>Untitled.txt</source>
        <translation>بلا عنوان.txt</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="78"/>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>ملفات نصية (*.txt);;كل الملفات (*)</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="80"/>
        <source>Open</source>
        <translation>فتح</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="83"/>
        <source>Save As</source>
        <translation>حفظ باسم</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="120"/>
        <source>Cannot open %1:
%2</source>
        <translation>تعذّر فتح %1:
%2</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="128"/>
        <source>Cannot save %1:
%2</source>
        <translation>تعذّر حفظ %1:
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
        <translation>%1[*] - Full Editor</translation>
    </message>
</context>
</TS>
