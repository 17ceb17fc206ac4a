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
<context>
    <name>VAlarmDialog</name>
    <message>
        <source>提示</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>下次不再提示</source>
        <translation>下次不再提示</translation>
    </message>
</context>
<context>
    <name>Server</name>
    <message>
        <source>Connection timeout, try again?</source>
        <translation>连接超时，是否重试？</translation>
    </message>
    <message>
        <source>Zidudar Controller</source>
        <translation>Zidudar Controller</translation>
    </message>
</context>
</TS>
