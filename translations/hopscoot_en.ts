<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Messages</name>
    <message>
        <source>不明なエラー</source>
        <translation>An unknown error occurred</translation>
    </message>
    <message>
        <source>起動に失敗しました</source>
        <translation>Hopscoot could not start: no private folder for its single-instance guard could be made (check $XDG_RUNTIME_DIR and ~/.cache).</translation>
    </message>
    <message>
        <source>ファイルが見つかりません</source>
        <translation>The settings file could not be found</translation>
    </message>
    <message>
        <source>不正なファイル名です</source>
        <translation>The settings file&apos;s name is not valid</translation>
    </message>
    <message>
        <source>オープンしたファイルが多すぎます</source>
        <translation>Too many files are open to open the settings file</translation>
    </message>
    <message>
        <source>ファイルへのアクセスが拒否されました</source>
        <translation>Access to the settings file was denied</translation>
    </message>
    <message>
        <source>自動起動フォルダがわかりません</source>
        <translation>The start-at-login folder is unknown: neither XDG_CONFIG_HOME nor HOME is set</translation>
    </message>
    <message>
        <source>%1 に書き込めません</source>
        <translation>Cannot write to %1</translation>
    </message>
    <message>
        <source>%1 を作成できません</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>%1 は自動起動に登録できない名前です</source>
        <translation>Cannot start %1 at login: its path holds characters a start-up entry cannot hold</translation>
    </message>
    <message>
        <source>I/O エラー (%1)</source>
        <translation>Input/output error (%1) on the settings file</translation>
    </message>
</context>
<context>
    <name>Pickers</name>
    <message>
        <source>登録ファイルを選択して下さい</source>
        <translation>Choose a File to Add</translation>
    </message>
    <message>
        <source>フォルダを選択して下さい。</source>
        <translation>Choose a Folder to Add</translation>
    </message>
</context>
<context>
    <name>TF_main</name>
    <message>
        <source>登録(&amp;U)</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>Folder…</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File…</translation>
    </message>
    <message>
        <source>削除(&amp;W)</source>
        <translation>&amp;Remove</translation>
    </message>
    <message>
        <source>ｽﾀｰﾄｱｯﾌﾟ</source>
        <translation>Start at Login</translation>
    </message>
    <message>
        <source>登録</source>
        <translation>Turn On</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Turn Off</translation>
    </message>
    <message>
        <source>Ver情報(&amp;V)</source>
        <translation>A&amp;bout</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>閉じる(&amp;Z)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ｽﾀｰﾄｱｯﾌﾟ削除失敗！</source>
        <translation>The start-at-login entry could not be removed.</translation>
    </message>
</context>
<context>
    <name>TF_ver</name>
    <message>
        <source>Ver情報</source>
        <translation>About Hopscoot</translation>
    </message>
</context>
</TS>
