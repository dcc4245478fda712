<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Body</name>
    <message>
        <source>Vendrakola: 2-D XAFS imaging</source>
        <translation>Vendrakola: 2次元XAFSイメージング</translation>
    </message>
</context>
</TS>
