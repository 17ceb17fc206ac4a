<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Unable to add, the character does not meet the add criteria</source>
        <translation>无法添加，该字符不满足添加标准</translation>
    </message>
    <message>
        <source>Unable to add, the number of characters has reached the maximum</source>
        <translation>无法添加，字符数量已达最大值</translation>
    </message>
    <message>
        <source>Some keys have been occupied. Adding roulette will delete these keys. Are you sure you want to add?</source>
        <translation>部分按键已被占用，添加轮盘将删除这些按键，确定添加吗？</translation>
    </message>
    <message>
        <source>Mouse move</source>
        <translation>鼠标移动</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加按钮</translation>
    </message>
    <message>
        <source>Map Backpack</source>
        <translation>背包地图</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Left mouse</source>
        <translation>鼠标左键</translation>
    </message>
    <message>
        <source>Right mouse</source>
        <translation>鼠标右键</translation>
    </message>
    <message>
        <source>WASD move</source>
        <translation>WASD 移动</translation>
    </message>
    <message>
        <source>Name cannot be empty, please enter</source>
        <translation>名称不能为空，请输入</translation>
    </message>
    <message>
        <source>A file with the same name already exists. Please change the name</source>
        <translation>已存在同名文件，请更改名称</translation>
    </message>
    <message>
        <source>Unable to save, maximum quantity reached</source>
        <translation>不能保存，已达到最大数量</translation>
    </message>
    <message>
        <source>Do you want to save the changes</source>
        <translation>是否保存修改？</translation>
    </message>
    <message>
        <source>If you want to save the modified key position
Need to rename and save as</source>
        <translation>如果要保存已修改的键位, 需要重命名并另存为</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Still close</source>
        <translation>仍旧关闭</translation>
    </message>
    <message>
        <source>Keyboard1</source>
        <translation>Keyboard1</translation>
    </message>
    <message>
        <source>Solvane Studio:Main</source>
        <translation>Solvane Studio:主界面</translation>
    </message>
    <message>
        <source>file does not exist</source>
        <translation>文件不存在</translation>
    </message>
    <message>
        <source>Do you want to add the same key?</source>
        <translation>是否添加相同按键？</translation>
    </message>
    <message>
        <source>Unable to add, the same character has reached the maximum value</source>
        <translation>无法添加，相同字符已达到最大值</translation>
    </message>
    <message>
        <source>This button has been occupied by the roulette. Please use other buttons or delete the roulette</source>
        <translation>该按键已被轮盘占用，请使用其他按键或删除轮盘</translation>
    </message>
    <message>
        <source>The key map &quot;%1&quot; could not be read. The file was kept as &quot;%2&quot;.</source>
        <translation>键位方案“%1”无法读取，原文件已另存为“%2”。</translation>
    </message>
    <message>
        <source>The key map &quot;%1&quot; could not be read.</source>
        <translation>键位方案“%1”无法读取。</translation>
    </message>
    <message>
        <source>The key map could not be saved.</source>
        <translation>键位方案保存失败。</translation>
    </message>
    <message>
        <source>current mouse mode: %1</source>
        <translation>当前鼠标模式：%1</translation>
    </message>
    <message>
        <source>hide</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <source>show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>current keymap mode: %1</source>
        <translation>当前键位模式：%1</translation>
    </message>
    <message>
        <source>normal</source>
        <translation>普通</translation>
    </message>
    <message>
        <source>custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>It is currently the latest version</source>
        <translation>当前已是最新版本</translation>
    </message>
    <message>
        <source>There is a new version</source>
        <translation>有新版本</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Window is old,please update window</source>
        <translation>当前客户端版本较旧，投屏可能无法使用，请更新客户端后重试。</translation>
    </message>
    <message>
        <source>Phone is old,please update phone</source>
        <translation>当前手机版本较旧，投屏可能无法使用，请更新手机版本后重试。</translation>
    </message>
    <message>
        <source>Window funchion is old,please update window</source>
        <translation>当前客户端功能较旧，请更新客户端版本，否则手机端部分功能使用受限。</translation>
    </message>
    <message>
        <source>Phone funchion is old,please update phone</source>
        <translation>当前手机端功能较旧，请更新手机版本，否则客户端部分功能使用受限。</translation>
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
<context>
    <name>MouseControlDialog</name>
    <message>
        <source>提示</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>我知道了</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>按~键可以唤出、收起鼠标</source>
        <translation>按~键或鼠标中键可以唤出、收起鼠标</translation>
    </message>
    <message>
        <source>收起时可以使用鼠标滑动控制功能，唤出时可以使用鼠标点击功能</source>
        <translation>收起时可以使用鼠标滑动控制功能，唤出时可以使用鼠标点击功能</translation>
    </message>
    <message>
        <source>不再提醒</source>
        <translation>不再提醒</translation>
    </message>
</context>
<context>
    <name>NewVersion</name>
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
</context>
<context>
    <name>Device</name>
    <message>
        <source>Solvane studio: Auxiliary window</source>
        <translation>Solvane studio：辅助窗口</translation>
    </message>
    <message>
        <source>Could not connect to the phone. Please reconnect it and try again.</source>
        <translation>无法连接手机，请重新连接手机后重试。</translation>
    </message>
    <message>
        <source>Whether to switch to single window mode? Because it is detected that you are using Tencent Live.</source>
        <translation>检测到您正在使用腾讯直播，是否切换到单窗口模式？</translation>
    </message>
    <message>
        <source>install apk</source>
        <translation>安装应用</translation>
    </message>
    <message>
        <source>file transfer</source>
        <translation>文件传输</translation>
    </message>
    <message>
        <source>%1 complete, save in %2</source>
        <translation>%1完成，保存在%2</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1失败</translation>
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
