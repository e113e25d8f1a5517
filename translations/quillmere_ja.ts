<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>TMainForm</name>
    <message>
        <location filename="../demo/MainFrm.cpp" line="103"/>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="105"/>
        <source>&amp;New</source>
        <translation>新規(&amp;N)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="106"/>
        <source>&amp;Open...</source>
        <translation>開く(&amp;O)...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="107"/>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="108"/>
        <source>Save &amp;As...</source>
        <translation>名前を付けて保存(&amp;A)...</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="110"/>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="58"/>
        <source>Try changing text, then opening, closing etc.</source>
        <translation>テキストを変更してから、開く・閉じるなどを試してください。</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="145"/>
        <source>IniPath: </source>
        <translation>IniPath: </translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="117"/>
        <source>New File.txt</source>
        <translation>新規ファイル.txt</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="118"/>
        <source>File %s not found.</source>
        <translation>ファイル %s が見つかりません。</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="119"/>
        <source>File %s has changed. Should I save? (Custom String)</source>
        <translation>ファイル %s は変更されています。保存しますか？（カスタム文字列）</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="120"/>
        <source>My Caption</source>
        <translation>マイ キャプション</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="9"/>
        <source>txt files (*.txt)</source>
        <translation>テキスト ファイル (*.txt)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="11"/>
        <source>All files (*)</source>
        <translation>すべてのファイル (*)</translation>
    </message>
    <message>
        <location filename="../demo/MainFrm.cpp" line="198"/>
        <source>The file %1 is saved as %2, which cannot hold some of its characters. Save it as UTF-8 instead?</source>
        <translation>ファイル %1 は %2 で保存されますが、一部の文字を表現できません。代わりに UTF-8 で保存しますか？</translation>
    </message>
</context>
</TS>
