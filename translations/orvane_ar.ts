<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>QFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="123"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 موجود من قبل.
هل تريد استبداله؟</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="134"/>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>TFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="220"/>
        <source>Open</source>
        <translation>فتح</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="220"/>
        <source>Save As</source>
        <translation>حفظ باسم</translation>
    </message>
</context>
<context>
    <name>TOrvane</name>
    <message>
        <location filename="../component/Orvane.h" line="96"/>
        <source>File %s not found.</source>
        <translation>لم يُعثر على الملف %s.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="99"/>
        <source>%s is not a regular file and can&apos;t be opened.</source>
        <translation>%s ليس ملفًا عاديًا ولا يمكن فتحه.</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="102"/>
        <source>File %s has changed. Save Changes?</source>
        <translation>تغيّر الملف %s. هل تريد حفظ التغييرات؟</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="103"/>
        <source>Save changes</source>
        <translation>حفظ التغييرات</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="164"/>
        <source>File %s was changed by another program since it was opened. Overwrite it?</source>
        <translation>عدّل برنامج آخر الملف %s منذ فتحه. هل تريد الكتابة فوقه؟</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="167"/>
        <source>File %s was changed by another program. Reload it and lose your changes?</source>
        <translation>عدّل برنامج آخر الملف %s. هل تريد إعادة تحميله وفقدان تغييراتك؟</translation>
    </message>
</context>
<context>
    <name>TQtTextView</name>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="708"/>
        <source>&amp;Undo</source>
        <translation>&amp;تراجع</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="709"/>
        <source>&amp;Redo</source>
        <translation>إ&amp;عادة</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="711"/>
        <source>Cu&amp;t</source>
        <translation>&amp;قص</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="712"/>
        <source>&amp;Copy</source>
        <translation>&amp;نسخ</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="713"/>
        <source>&amp;Paste</source>
        <translation>&amp;لصق</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="714"/>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="717"/>
        <source>Select All</source>
        <translation>تحديد الكل</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="719"/>
        <source>&amp;Wrap Lines</source>
        <translation>&amp;التفاف الأسطر</translation>
    </message>
</context>
</TS>
