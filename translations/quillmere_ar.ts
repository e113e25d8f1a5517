<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>TMainForm</name>
    <message>
        <location filename="../demo/MainFrm.cpp" line="103"/>
        <source>&amp;File</source>
        <translation>&amp;ملف</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="105"/>
        <source>&amp;New</source>
        <translation>&amp;جديد</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="106"/>
        <source>&amp;Open...</source>
        <translation>&amp;فتح...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="107"/>
        <source>&amp;Save</source>
        <translation>&amp;حفظ</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="108"/>
        <source>Save &amp;As...</source>
        <translation>حفظ &amp;باسم...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="110"/>
        <source>E&amp;xit</source>
        <translation>&amp;خروج</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="58"/>
        <source>Try changing text, then opening, closing etc.</source>
        <translation>غيّر النص، ثم جرّب الفتح والإغلاق وغير ذلك.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="145"/>
        <source>IniPath: </source>
        <translation>IniPath: </translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="117"/>
        <source>New File.txt</source>
        <translation>ملف جديد.txt</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="118"/>
        <source>File %s not found.</source>
        <translation>لم يُعثر على الملف %s.</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="119"/>
        <source>File %s has changed. Should I save? (Custom String)</source>
        <translation>تغيّر الملف %s. هل أحفظه؟ (نص مخصّص)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="120"/>
        <source>My Caption</source>
        <translation>عنواني</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="9"/>
        <source>txt files (*.txt)</source>
        <translation>ملفات نصية (*.txt)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="11"/>
        <source>All files (*)</source>
        <translation>كل الملفات (*)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="198"/>
        <source>The file %1 is saved as %2, which cannot hold some of its characters. Save it as UTF-8 instead?</source>
        <translation>يُحفظ الملف %1 بترميز %2 الذي لا يمكنه تمثيل بعض أحرفه. هل تريد حفظه بترميز UTF-8 بدلًا من ذلك؟</translation>
    </message>
</context>
</TS>
