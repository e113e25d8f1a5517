<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>Application</name>
    <message>
        <location filename="../platform/Forms.cpp" line="143"/>
        <location filename="../platform/qt/QtBackend.cpp" line="45"/>
        <source>An unknown error occurred</source>
        <translation>حدث خطأ غير معروف</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <location filename="../platform/FileIO.cpp" line="40"/>
        <source>Cannot open file %s</source>
        <translation>تعذّر فتح الملف %s</translation>
    </message>
    <message>
        <location filename="../platform/FileIO.cpp" line="44"/>
        <location filename="../platform/FileIO.cpp" line="50"/>
        <location filename="../platform/TextFileWork.cpp" line="81"/>
        <source>Cannot create file %s</source>
        <translation>تعذّر إنشاء الملف %s</translation>
    </message>
    <message>
        <location filename="../platform/FileIO.cpp" line="51"/>
        <source>The file on disk is now damaged; the text is still in the window, unsaved.</source>
        <translation>الملف على القرص تالف الآن؛ النص ما زال في النافذة دون حفظ.</translation>
    </message>
    <message>
        <location filename="../platform/TextFileWork.cpp" line="82"/>
        <source>%s cannot hold some of its characters.</source>
        <translation>لا يستطيع الترميز %s تمثيل بعض أحرفه.</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="125"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 موجود من قبل.
هل تريد استبداله؟</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="136"/>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>TFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="222"/>
        <source>Open</source>
        <translation>فتح</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="222"/>
        <source>Save As</source>
        <translation>حفظ باسم</translation>
    </message>
</context>
<context>
    <name>TIniFile</name>
    <message>
        <location filename="../platform/IniFiles.cpp" line="428"/>
        <source>Unable to write to %s</source>
        <translation>تعذّرت الكتابة في %s</translation>
    </message>
</context>
<context>
    <name>TOrvane</name>
    <message>
        <location filename="../component/Orvane.h" line="98"/>
        <source>File %s not found.</source>
        <translation>لم يُعثر على الملف %s.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="101"/>
        <source>%s is not a regular file and can&apos;t be opened.</source>
        <translation>%s ليس ملفًا عاديًا ولا يمكن فتحه.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="104"/>
        <source>File %s has changed. Save Changes?</source>
        <translation>تغيّر الملف %s. هل تريد حفظ التغييرات؟</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="105"/>
        <source>Save changes</source>
        <translation>حفظ التغييرات</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="166"/>
        <source>File %s was changed by another program since it was opened. Overwrite it?</source>
        <translation>عدّل برنامج آخر الملف %s منذ فتحه. هل تريد الكتابة فوقه؟</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="169"/>
        <source>File %s was changed by another program. Reload it and lose your changes?</source>
        <translation>عدّل برنامج آخر الملف %s. هل تريد إعادة تحميله وفقدان تغييراتك؟</translation>
    </message>
</context>
<context>
    <name>orvane::TQtTextView</name>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="71"/>
        <source>Document</source>
        <translation>المستند</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="889"/>
        <source>&amp;Undo</source>
        <translation>&amp;تراجع</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="890"/>
        <source>&amp;Redo</source>
        <translation>إ&amp;عادة</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="892"/>
        <source>Cu&amp;t</source>
        <translation>&amp;قص</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="893"/>
        <source>&amp;Copy</source>
        <translation>&amp;نسخ</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="894"/>
        <source>&amp;Paste</source>
        <translation>&amp;لصق</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="895"/>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="898"/>
        <source>Select All</source>
        <translation>تحديد الكل</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="900"/>
        <source>&amp;Wrap Lines</source>
        <translation>&amp;التفاف الأسطر</translation>
    </message>
</context>
</TS>
