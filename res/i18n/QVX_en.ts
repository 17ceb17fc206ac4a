<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Unable to add, the character does not meet the add criteria</source>
        <translation>Unable to add this key for mapping.</translation>
    </message>
    <message>
        <source>Unable to add, the number of characters has reached the maximum</source>
        <translation>Maximum number of key mappings has been reached.</translation>
    </message>
    <message>
        <source>Some keys have been occupied. Adding roulette will delete these keys. Are you sure you want to add?</source>
        <translation>Some keys have been occupied. Adding WASD Move will remove these keys. Are you sure you want to add?</translation>
    </message>
    <message>
        <source>Mouse move</source>
        <translation>Mouse Move</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Map Backpack</source>
        <translation>Map/Bag</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Left mouse</source>
        <translation>Mouse Left</translation>
    </message>
    <message>
        <source>Right mouse</source>
        <translation>Mouse Right</translation>
    </message>
    <message>
        <source>WASD move</source>
        <translation>WASD Move</translation>
    </message>
    <message>
        <source>Name cannot be empty, please enter</source>
        <translation>Name cannot be empty, please enter</translation>
    </message>
    <message>
        <source>A file with the same name already exists. Please change the name</source>
        <translation>A file with the same name already exists. Please rename</translation>
    </message>
    <message>
        <source>Unable to save, maximum quantity reached</source>
        <translation>Unable to save, maximum quantity reached</translation>
    </message>
    <message>
        <source>Do you want to save the changes</source>
        <translation>Do you want to save the changes</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Still close</source>
        <translation>Still close</translation>
    </message>
    <message>
        <source>Keyboard1</source>
        <translation>Keyboard1</translation>
    </message>
    <message>
        <source>Solvane Studio:Main</source>
        <translation>Solvane Studio:Main</translation>
    </message>
    <message>
        <source>file does not exist</source>
        <translation>file does not exist</translation>
    </message>
    <message>
        <source>Do you want to add the same key?</source>
        <translation>Do you want to add the same key?</translation>
    </message>
    <message>
        <source>Unable to add, the same character has reached the maximum value</source>
        <translation>Maximum number of mapping for the same key has been reached.</translation>
    </message>
    <message>
        <source>This button has been occupied by the roulette. Please use other buttons or delete the roulette</source>
        <translation>This key has been occupied by WASD Move. Please use other keys or remove WASD Move. </translation>
    </message>
    <message>
        <source>The key map &quot;%1&quot; could not be read. The file was kept as &quot;%2&quot;.</source>
        <translation>The key map &quot;%1&quot; could not be read. The file was kept as &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>The key map &quot;%1&quot; could not be read.</source>
        <translation>The key map &quot;%1&quot; could not be read.</translation>
    </message>
    <message>
        <source>The key map could not be saved.</source>
        <translation>The key map could not be saved.</translation>
    </message>
    <message>
        <source>current mouse mode: %1</source>
        <translation>current mouse mode: %1</translation>
    </message>
    <message>
        <source>hide</source>
        <translation>hide</translation>
    </message>
    <message>
        <source>show</source>
        <translation>show</translation>
    </message>
    <message>
        <source>current keymap mode: %1</source>
        <translation>current keymap mode: %1</translation>
    </message>
    <message>
        <source>normal</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>custom</source>
        <translation>custom</translation>
    </message>
    <message>
        <source>It is currently the latest version</source>
        <translation>This version is up-to-date.</translation>
    </message>
    <message>
        <source>There is a new version</source>
        <translation>There is a new version</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Window is old,please update window</source>
        <translation>Client version is older, and screen projection may not be available. Please update the client.</translation>
    </message>
    <message>
        <source>Phone is old,please update phone</source>
        <translation>Mobile phone version is older, and the screen projection may not be available. Please update the phone version.</translation>
    </message>
    <message>
        <source>Window funchion is old,please update window</source>
        <translation>Client function is older, please update version, otherwise some functions of the mobile phone will be restricted.</translation>
    </message>
    <message>
        <source>Phone funchion is old,please update phone</source>
        <translation>Mobile phone function is older, please update version, otherwise the use of some functions of the client terminal will be limited.</translation>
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
<context>
    <name>MouseControlDialog</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>我知道了</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>按~键可以唤出、收起鼠标</source>
        <translation>Press the ~ key or mouse middle button to enter/leave mouse mapping</translation>
    </message>
    <message>
        <source>收起时可以使用鼠标滑动控制功能，唤出时可以使用鼠标点击功能</source>
        <translation>In mouse mapping, left click, right click and move can be mapped to control, such as aim, shoot, and pan for FPS games.</translation>
    </message>
    <message>
        <source>不再提醒</source>
        <translation>Do not prompt again</translation>
    </message>
</context>
<context>
    <name>NewVersion</name>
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
</context>
<context>
    <name>Device</name>
    <message>
        <source>Solvane studio: Auxiliary window</source>
        <translation>Solvane studio: Auxiliary window</translation>
    </message>
    <message>
        <source>Could not connect to the phone. Please reconnect it and try again.</source>
        <translation>Could not connect to the phone. Please reconnect it and try again.</translation>
    </message>
    <message>
        <source>Whether to switch to single window mode? Because it is detected that you are using Tencent Live.</source>
        <translation>Whether to switch to single window mode? Because it is detected that you are using Tencent Live.</translation>
    </message>
    <message>
        <source>install apk</source>
        <translation>install apk</translation>
    </message>
    <message>
        <source>file transfer</source>
        <translation>file transfer</translation>
    </message>
    <message>
        <source>%1 complete, save in %2</source>
        <translation>%1 complete, save in %2</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 failed</translation>
    </message>
</context>
<context>
    <name>KeyPopupWindow</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>KeybroadCardWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>CheckBox</source>
        <translation>CheckBox</translation>
    </message>
</context>
</TS>
