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
</TS>
