<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Solvane Studio:Main</source>
        <translation>Solvane Studio:Main</translation>
    </message>
</context>
<context>
    <name>VAlarmDialog</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>下次不再提示</source>
        <translation>Do not prompt again</translation>
    </message>
</context>
<context>
    <name>Server</name>
    <message>
        <source>Connection timeout, try again?</source>
        <translation>Connection timeout, try again?</translation>
    </message>
    <message>
        <source>Zidudar Controller</source>
        <translation>Zidudar Controller</translation>
    </message>
</context>
</TS>
