<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
    <context>
        <name>QObject</name>
        <message>
            <source>&lt;H2&gt;USB connection detection...&lt;/H2&gt;</source>
            <translation>&lt;H2&gt;Connect a USB Cable&lt;/H2&gt;</translation>
        </message>
        <message>
            <source>&lt;H2&gt;Cleaning channels...&lt;/H2&gt;</source>
            <translation>&lt;H2&gt;Clear old connection...&lt;/H2&gt;</translation>
        </message>
        <message>
            <source>&lt;H2&gt;Waiting for USB connection...&lt;/H2&gt;</source>
            <translation>&lt;H2&gt;Waiting for USB connection...&lt;/H2&gt;</translation>
        </message>
        <message>
            <source>&lt;H2&gt;Screen building...&lt;/H2&gt;</source>
            <translation>&lt;H2&gt;Start casting...&lt;/H2&gt;</translation>
        </message>
        <message>
            <source>&lt;H2&gt;Wireless scanning and projection&lt;/H2&gt;</source>
            <translation>&lt;H2&gt;Scan the QR code&lt;/H2&gt;</translation>
        </message>
        <message>
            <source>1.Connect the computer and mobile phone to the same Wi Fi network&lt;br&gt;&lt;br&gt;2.In order to ensure the quality of projection, it is recommended to switch to 5g band Wi Fi network&lt;br&gt;&lt;br&gt;3.Open the mobile phone projection app, select the projection computer, scan the QR code of the computer&lt;br&gt;&lt;br&gt;4.Select the screen quality on the mobile phone: open the mobile phone screen - upper right corner&lt;br&gt;&lt;br&gt;Projection settings - Wireless projection - projection quality&lt;br&gt;</source>
            <translation>Connect your mobile phone and laptop or PC to
the same Wi-Fi network. To ensure high quality
and low latency of casting, we recommend using
5GHz Wi-Fi networks. Go to “Projection” app on
the phone and choose "Project screen to PC".
Then scan the above QR code to start screen
casting. You will be able to change casting quality
in the setting of Projection app.</translation>
        </message>
        <message>
            <source>1.Using USB to connect computer and mobile phone&lt;br&gt;&lt;br&gt;2.Select "USB screen" option for "USB connection purpose" on the mobile phone&lt;br&gt;&lt;br&gt;3.After the computer recognizes the mobile phone, it starts to cast the screen&lt;br&gt;</source>
            <translation>Connect your mobile phone and laptop or PC 
with a USB cable. Choose "USB casting" in the 
phone to start casting.
Install ADB (Android Debug Bridge) driver for the
first time using USB casting. When you connect
the phone via a USB cable, the phone will be
mounted as a CD-ROM device. Click autorun.exe
in the CD-ROM to install driver. </translation>
        </message>
        <message>
            <source>&lt;H3&gt;Notice:&lt;/H3&gt;1.USB connection,Need to confirm whether the adb driver is installed.&lt;br&gt;2.USB connection for the first time.Need to pay attention to the mobile phone permission popup.&lt;br&gt;</source>
            <translation>&lt;H3&gt;Notice:&lt;/H3&gt;1.For a USB connection, make sure the adb driver is installed.&lt;br&gt;2.When connecting by USB for the first time, accept the permission prompt on the phone.&lt;br&gt;</translation>
        </message>
        <message>
            <source>&lt;p style='font-size:20px;font-weight:bold;'&gt;Welcome to Solvane Studio&lt;/p&gt;</source>
            <translation>&lt;p style='font-size:20px;font-weight:bold;'&gt;Welcome to Solvane Studio&lt;/p&gt;</translation>
        </message>
        <message>
            <source>Screen on</source>
            <translation>Screen on</translation>
        </message>
        <message>
            <source>Screen off</source>
            <translation>Screen off</translation>
        </message>
        <message>
            <source>Exit Solvane Studio?</source>
            <translation>Stop Casting?</translation>
        </message>
        <message>
            <source>Use full screen,will switch mutil window.Do you whant to do?And Application will restart.</source>
            <translation>Full screen requires enabling multi-window mode first.  Are you sure to proceed? Enabling multi-window mode will restart Solvane Studio.</translation>
        </message>
        <message>
            <source>This feature is temporarily not supported in portrait mode</source>
            <translation>This feature is temporarily not supported in portrait mode</translation>
        </message>
        <message>
            <source>Adjust to the most suitable picture quality for computer live video capture</source>
            <translation>Optimize picture quality for live streaming</translation>
        </message>
        <message>
            <source>Default on</source>
            <translation>Auto enable while casting</translation>
        </message>
        <message>
            <source>At the same time, open the window to delay closing. Avoid disconnection caused by unstable connection to affect live broadcast.</source>
            <translation>We recommend enabling the function to delay window closing by 5 seconds for accidentally USB disconnection. Plug the USB cable immediately to proceed casting.</translation>
        </message>
        <message>
            <source>Switch frequently, please try again later.</source>
            <translation>Switch frequently, please try again later.</translation>
        </message>
        <message>
            <source>20 minutes will generate a %1G file.</source>
            <translation>Recording for 20 minutes will consume around  %1GB storage </translation>
        </message>
        <message>
            <source>20 minutes will generate a %1M file.</source>
            <translation>Recording for 20 minutes will consume around  %1MB storage </translation>
        </message>
        <message>
            <source>Confirm</source>
            <translation>Confirm</translation>
        </message>
        <message>
            <source>Jump</source>
            <translation>Jump</translation>
        </message>
        <message>
            <source>Connection timed out, please check related help.</source>
            <translation>Connection timed out, please check related help.</translation>
        </message>
        <message>
            <source>The layout changes and will restart.</source>
            <translation>The layout changes and will restart.</translation>
        </message>
        <message>
            <source>adb server doesn't match this client,Will killing.</source>
            <translation>adb server doesn't match this client,Will killing.</translation>
        </message>
        <message>
            <source>Record Video failed!</source>
            <translation>Start record failed!</translation>
        </message>
        <message>
            <source>The device bridge %1 cannot be started. Install adb, or name it with "AdbPath" in config.ini.</source>
            <translation>The device bridge %1 cannot be started. Install adb, or name it with "AdbPath" in config.ini.</translation>
        </message>
        <message>
            <source>Restore window</source>
            <translation>Restore</translation>
        </message>
        <message>
            <source>Live broadcast optimization</source>
            <translation>Optimize for Live Stream</translation>
        </message>
        <message>
            <source>Keyboard mapping</source>
            <translation>Keyboard/Mouse Mapping</translation>
        </message>
        <message>
            <source>Setting</source>
            <translation>Settings</translation>
        </message>
        <message>
            <source>Minimize Window</source>
            <translation>Minimize Window</translation>
        </message>
        <message>
            <source>Full Screen</source>
            <translation>Full Screen</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Stop Casting</source>
            <translation>Stop Casting</translation>
        </message>
        <message>
            <source>End Recording</source>
            <translation>End recording </translation>
        </message>
        <message>
            <source>Start Recording</source>
            <translation>Start recording </translation>
        </message>
        <message>
            <source>Source Recoding</source>
            <translation>Screen recording resources </translation>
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
            <source>The key map "%1" could not be read. The file was kept as "%2".</source>
            <translation>The key map "%1" could not be read. The file was kept as "%2".</translation>
        </message>
        <message>
            <source>The key map "%1" could not be read.</source>
            <translation>The key map "%1" could not be read.</translation>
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
        <message>
            <source>The lock screen state does not support opening</source>
            <translation>The lock screen state does not support opening</translation>
        </message>
        <message>
            <source>Please use it in the game</source>
            <translation>Use this feature in games.</translation>
        </message>
        <message>
            <source>Small window projection does not support ultra wide angle</source>
            <translation>Small window projection does not support ultra wide angle</translation>
        </message>
        <message>
            <source>The game is not supported at the moment</source>
            <translation>The game is not supported at the moment</translation>
        </message>
        <message>
            <source>The window mode changes and the application will restart.</source>
            <translation>Switching window mode requires to restart Solvane Studio. Are you sure to proceed?</translation>
        </message>
        <message>
            <source>select path</source>
            <translation>select path</translation>
        </message>
        <message>
            <source>Extreme</source>
            <translation>Extreme</translation>
        </message>
        <message>
            <source>Ultra</source>
            <translation>Ultra</translation>
        </message>
        <message>
            <source>High</source>
            <translation>High</translation>
        </message>
        <message>
            <source>Auto</source>
            <translation>Auto</translation>
        </message>
        <message>
            <source>Loud sound</source>
            <translation>Speaker</translation>
        </message>
        <message>
            <source>Default</source>
            <translation>Default</translation>
        </message>
        <message>
            <source>Version Info</source>
            <translation>   Version</translation>
        </message>
        <message>
            <source>The version check failed, please try again later.</source>
            <translation>The version check failed, please try again later.</translation>
        </message>
        <message>
            <source>Image quality enhancement</source>
            <translation>Image quality enhancement</translation>
        </message>
        <message>
            <source>Image quality restoration</source>
            <translation>Image quality restoration</translation>
        </message>
        <message>
            <source>Text restoration</source>
            <translation>Text restoration</translation>
        </message>
        <message>
            <source>Text enhancement</source>
            <translation>Text enhancement</translation>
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
        <name>SolvaneDialog</name>
        <message>
            <source>扫码连接</source>
            <translation>Wireless</translation>
        </message>
        <message>
            <source>USB连接</source>
            <translation>USB</translation>
        </message>
        <message>
            <source>键盘映射</source>
            <translation>Keyboard</translation>
        </message>
        <message>
            <source>设置</source>
            <translation>Settings</translation>
        </message>
        <message>
            <source>手机息屏</source>
            <translation>Screen Off</translation>
        </message>
        <message>
            <source>截图</source>
            <translation>Screen Shot</translation>
        </message>
        <message>
            <source>录屏</source>
            <translation>Recoding</translation>
        </message>
        <message>
            <source>主播窗口</source>
            <translation>Anchor Window</translation>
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
    <context>
        <name>SolvaneSettingDialog</name>
        <message>
            <source>画质质量</source>
            <translation>Quality</translation>
        </message>
        <message>
            <source>极清</source>
            <translation>Extreme</translation>
        </message>
        <message>
            <source>超高清</source>
            <translation>Super</translation>
        </message>
        <message>
            <source>高清</source>
            <translation>High</translation>
        </message>
        <message>
            <source>标清</source>
            <translation>Medium</translation>
        </message>
        <message>
            <source>流畅</source>
            <translation>Low</translation>
        </message>
        <message>
            <source>声音来源</source>
            <translation>Sound Sources</translation>
        </message>
        <message>
            <source>系统声音和麦克风</source>
            <translation>System and Mic</translation>
        </message>
        <message>
            <source>系统声音</source>
            <translation>System</translation>
        </message>
        <message>
            <source>麦克风</source>
            <translation>Mic</translation>
        </message>
        <message>
            <source>无</source>
            <translation>None</translation>
        </message>
        <message>
            <source>投屏音效</source>
            <translation>Sound Effects</translation>
        </message>
        <message>
            <source>默认</source>
            <translation>Default</translation>
        </message>
        <message>
            <source>射击增强</source>
            <translation>Shooter</translation>
        </message>
        <message>
            <source>耳机音效</source>
            <translation>Headset</translation>
        </message>
        <message>
            <source>脚步声1</source>
            <translation>Setp1</translation>
        </message>
        <message>
            <source>脚步声2</source>
            <translation>Setp2</translation>
        </message>
        <message>
            <source>脚步声3</source>
            <translation>Setp3</translation>
        </message>
        <message>
            <source>脚步声4</source>
            <translation>Setp4</translation>
        </message>
        <message>
            <source>无线投屏</source>
            <translation>Wireless</translation>
        </message>
        <message>
            <source>高帧率</source>
            <translation>High FPS</translation>
        </message>
        <message>
            <source>*需要较高的电脑性能，和良好的WIFI环境</source>
            <translation>*Requires high computer performance and good WIFI environment.</translation>
        </message>
        <message>
            <source>投屏设置</source>
            <translation>Casting</translation>
        </message>
        <message>
            <source>显示电脑端帧率</source>
            <translation>Display frame rate of casting</translation>
        </message>
        <message>
            <source>限制投屏帧率到60</source>
            <translation>Limit frame rate of casting to 60</translation>
        </message>
        <message>
            <source>投屏时默认开启直播优化</source>
            <translation>Enable optimization for live "streaming" by default</translation>
        </message>
        <message>
            <source>延迟关闭窗口</source>
            <translation>Delay window closing</translation>
        </message>
        <message>
            <source>&lt;ul&gt;开启后，USB投屏数据线断开时5秒内尝试重连且投屏窗口不关闭&lt;ul&gt;</source>
            <translation>        Delay window closing by 5 seconds when USB casting 
        accidently disconnects. You can plug the USB cable 
        immediately to proceed casting.</translation>
        </message>
        <message>
            <source>单窗口模式</source>
            <translation>Single window</translation>
        </message>
        <message>
            <source>隐私模式</source>
            <translation>Privacy mode</translation>
        </message>
        <message>
            <source>&lt;ul&gt;开启后，投屏端不显示下拉通知栏内容，同时在密码输入场景不显示画面，保护您的隐私&lt;ul&gt;</source>
            <translation>         Hide sensitive data while casting</translation>
        </message>
        <message>
            <source>录屏画质</source>
            <translation>Recording Quality </translation>
        </message>
        <message>
            <source>智能</source>
            <translation>Auto</translation>
        </message>
        <message>
            <source>原画</source>
            <translation>Original</translation>
        </message>
        <message>
            <source>编码方式</source>
            <translation>Encoder</translation>
        </message>
        <message>
            <source>软件编码</source>
            <translation>Software Encoder</translation>
        </message>
        <message>
            <source>硬件编码</source>
            <translation>Hardware Encoder</translation>
        </message>
        <message>
            <source>录屏画质增强</source>
            <translation>Record Rending Picture</translation>
        </message>
        <message>
            <source>开</source>
            <translation>On</translation>
        </message>
        <message>
            <source>关</source>
            <translation>Off</translation>
        </message>
        <message>
            <source>录屏方向（方向为录制视频播放的横竖屏状态）</source>
            <translation>Video Orientation</translation>
        </message>
        <message>
            <source>自动</source>
            <translation>Auto</translation>
        </message>
        <message>
            <source>水平</source>
            <translation>Horizontal</translation>
        </message>
        <message>
            <source>垂直</source>
            <translation>Vertical</translation>
        </message>
        <message>
            <source>录屏存储</source>
            <translation>Recording Storage</translation>
        </message>
        <message>
            <source>保存路径</source>
            <translation>Save Path</translation>
        </message>
        <message>
            <source>Solvane水印（录制的视频将带有Solvane水印）</source>
            <translation>Watermark</translation>
        </message>
        <message>
            <source>*投屏直录需要消耗较高的电脑性能；也会影响同时开启的其他程序性能。</source>
            <translation>*Recording requires high computer performance; it will also affect the performance of other programs that are open at the same time.</translation>
        </message>
        <message>
            <source>操作设置</source>
            <translation>Input</translation>
        </message>
        <message>
            <source>鼠标灵敏度</source>
            <translation>Mouse
Sensitivity</translation>
        </message>
        <message>
            <source>按键透明度</source>
            <translation>Mapping
Transparency</translation>
        </message>
        <message>
            <source>Solvane实验室</source>
            <translation>Solvane Lab</translation>
        </message>
        <message>
            <source>狩猎模式</source>
            <translation>Hunting mode</translation>
        </message>
        <message>
            <source>&lt;ul&gt;开启画面反色，助你找出潜藏于草地中的伏地魔&lt;/ul&gt;</source>
            <translation>        Invert colors to spot enemies in games, like PUBG Mobile.</translation>
        </message>
        <message>
            <source>超广角模式</source>
            <translation>Ultra Wide-Angle mode</translation>
        </message>
        <message>
            <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;ul style="margin-top: 0px; margin-bottom: 0px; margin-left: 0px; margin-right: 0px; -qt-list-indent: 1;"&gt;&lt;li style="margin-top:12px;"&gt;开启后将增加游戏视野范围，但将改变画面的长宽比以及游戏内按键&lt;br/&gt;布局，建议保存一套专用键位。&lt;/li&gt;&lt;li&gt;开启后游戏控制中心不能拉出，画中画、小窗挂机等功能不能使用。&lt;/li&gt;&lt;li style="margin-bottom:12px;"&gt;目前仅支持和平精英和PUBG Mobile。&lt;/li&gt;&lt;/ul&gt;&lt;/body&gt;&lt;/html&gt;</source>
            <translation>        Increase Field of View to spot incoming enemies more easily.
        Only support for PUBG Mobile and Game for Peace.</translation>
        </message>
        <message>
            <source>当前版本</source>
            <translation>Current Version</translation>
        </message>
        <message>
            <source>检测更新</source>
            <translation>Check</translation>
        </message>
        <message>
            <source>关闭</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>   基础设置</source>
            <translation>   Normal</translation>
        </message>
        <message>
            <source>   投屏直录</source>
            <translation>   Recording</translation>
        </message>
        <message>
            <source>   操作设置</source>
            <translation>   Input</translation>
        </message>
        <message>
            <source>   Solvane实验室</source>
            <translation>   Lab</translation>
        </message>
        <message>
            <source>   版本检测</source>
            <translation>   Version</translation>
        </message>
        <message>
            <source>设置</source>
            <translation>Settings</translation>
        </message>
    </context>
    <context>
        <name>ShaderSettingDialog</name>
        <message>
            <source>辅助窗口</source>
            <translation>Auxiliary window</translation>
        </message>
        <message>
            <source>DisplaySetting</source>
            <translation>DisplaySetting</translation>
        </message>
        <message>
            <source>切换画质</source>
            <translation>Switch image quality</translation>
        </message>
        <message>
            <source>文字增强</source>
            <translation>Text enhancement</translation>
        </message>
        <message>
            <source>Saturation</source>
            <translation>Saturation</translation>
        </message>
        <message>
            <source>Exposure  </source>
            <translation>Exposure</translation>
        </message>
        <message>
            <source>Brightness</source>
            <translation>Brightness</translation>
        </message>
        <message>
            <source>Contrast   </source>
            <translation>Contrast</translation>
        </message>
        <message>
            <source>Sharpness</source>
            <translation>Sharpness</translation>
        </message>
        <message>
            <source>Gamma</source>
            <translation>Gamma</translation>
        </message>
    </context>
    <context>
        <name>VideoSetting</name>
        <message>
            <source>select path</source>
            <translation>select path</translation>
        </message>
        <message>
            <source>录屏设置</source>
            <translation>Recording Settings</translation>
        </message>
        <message>
            <source>录屏画质</source>
            <translation>Recording Quality </translation>
        </message>
        <message>
            <source>标清</source>
            <translation>Medium</translation>
        </message>
        <message>
            <source>高清</source>
            <translation>High</translation>
        </message>
        <message>
            <source>超清</source>
            <translation>Extreme</translation>
        </message>
        <message>
            <source>分辨率</source>
            <translation>Resolution</translation>
        </message>
        <message>
            <source>原画</source>
            <translation>Original</translation>
        </message>
        <message>
            <source>文件格式</source>
            <translation>File Format</translation>
        </message>
        <message>
            <source>录屏存储</source>
            <translation>Recording Storage</translation>
        </message>
        <message>
            <source>保存路径</source>
            <translation>Save Path</translation>
        </message>
        <message>
            <source>确定</source>
            <translation>Confirm</translation>
        </message>
    </context>
    <context>
        <name>videotoolbar</name>
        <message>
            <source>键盘映射</source>
            <translation>Keyboard</translation>
        </message>
        <message>
            <source>设置</source>
            <translation>Settings</translation>
        </message>
        <message>
            <source>窗口化</source>
            <translation>Restore</translation>
        </message>
        <message>
            <source>手机息屏</source>
            <translation>Screen Off</translation>
        </message>
    </context>
</TS>
