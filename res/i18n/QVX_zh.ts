<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Solvane Studio:Main</source>
        <translation>Solvane Studio:主界面</translation>
    </message>
</context>
</TS>
