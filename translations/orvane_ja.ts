<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>QFileDialog</name>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="123"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 は既に存在します。
置き換えますか？</translation>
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
        <translation>開く</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtBackend.cpp" line="220"/>
        <source>Save As</source>
        <translation>名前を付けて保存</translation>
    </message>
</context>
<context>
    <name>TOrvane</name>
    <message>
        <location filename="../component/Orvane.h" line="96"/>
        <source>File %s not found.</source>
        <translation>ファイル %s が見つかりません。</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="99"/>
        <source>%s is not a regular file and can&apos;t be opened.</source>
        <translation>%s は通常のファイルではないため、開けません。</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="102"/>
        <source>File %s has changed. Save Changes?</source>
        <translation>ファイル %s は変更されています。変更を保存しますか？</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="103"/>
        <source>Save changes</source>
        <translation>変更の保存</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="164"/>
        <source>File %s was changed by another program since it was opened. Overwrite it?</source>
        <translation>ファイル %s は開いた後に別のプログラムによって変更されました。上書きしますか？</translation>
    </message>
    <message>
        <location filename="../component/Orvane.h" line="167"/>
        <source>File %s was changed by another program. Reload it and lose your changes?</source>
        <translation>ファイル %s は別のプログラムによって変更されました。再読み込みして変更を破棄しますか？</translation>
    </message>
</context>
<context>
    <name>TQtTextView</name>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="708"/>
        <source>&amp;Undo</source>
        <translation>元に戻す(&amp;U)</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="709"/>
        <source>&amp;Redo</source>
        <translation>やり直し(&amp;R)</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="711"/>
        <source>Cu&amp;t</source>
        <translation>切り取り(&amp;T)</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="712"/>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="713"/>
        <source>&amp;Paste</source>
        <translation>貼り付け(&amp;P)</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="714"/>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="717"/>
        <source>Select All</source>
        <translation>すべて選択</translation>
    </message>
    <message>
        <location filename="../platform/qt/QtTextView.cpp" line="719"/>
        <source>&amp;Wrap Lines</source>
        <translation>行の折り返し(&amp;W)</translation>
    </message>
</context>
</TS>
