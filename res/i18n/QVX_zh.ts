<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
    <context>
        <name>QObject</name>
        <message>
            <source>&lt;H2&gt;USB connection detection...&lt;/H2&gt;</source>
            <translation>&lt;H2&gt;USB 连接检测中...&lt;/H2&gt;</translation>
        </message>
        <message>
            <source>&lt;H2&gt;Cleaning channels...&lt;/H2&gt;</source>
            <translation>&lt;H2&gt;清理被占用通道中...&lt;/H2&gt;</translation>
        </message>
        <message>
            <source>&lt;H2&gt;Waiting for USB connection...&lt;/H2&gt;</source>
            <translation>&lt;H2&gt;等待手机USB连线中...&lt;/H2&gt;</translation>
        </message>
        <message>
            <source>&lt;H2&gt;Screen building...&lt;/H2&gt;</source>
            <translation>&lt;H2&gt;投屏建立中...&lt;/H2&gt;</translation>
        </message>
        <message>
            <source>&lt;H2&gt;Wireless scanning and projection&lt;/H2&gt;</source>
            <translation>&lt;H2&gt;无线扫码投屏&lt;/H2&gt;</translation>
        </message>
        <message>
            <source>1.Connect the computer and mobile phone to the same Wi Fi network&lt;br&gt;&lt;br&gt;2.In order to ensure the quality of projection, it is recommended to switch to 5g band Wi Fi network&lt;br&gt;&lt;br&gt;3.Open the mobile phone projection app, select the projection computer, scan the QR code of the computer&lt;br&gt;&lt;br&gt;4.Select the screen quality on the mobile phone: open the mobile phone screen - upper right corner&lt;br&gt;&lt;br&gt;Projection settings - Wireless projection - projection quality&lt;br&gt;</source>
            <translation>1.将电脑与手机都连接至同一Wi-Fi网络中&lt;br&gt;&lt;br&gt;2.为确保投屏质量，建议切换5G频段Wi-Fi网络&lt;br&gt;&lt;br&gt;3.打开手机投屏APP，选择投电脑，扫描电脑端二维码&lt;br&gt;&lt;br&gt;4.在手机上选择投屏的画面质量：打开手机投屏-右上角&lt;br&gt;&lt;br&gt;投屏设置-无线投屏-投屏质量&lt;br&gt;</translation>
        </message>
        <message>
            <source>1.Using USB to connect computer and mobile phone&lt;br&gt;&lt;br&gt;2.Select "USB screen" option for "USB connection purpose" on the mobile phone&lt;br&gt;&lt;br&gt;3.After the computer recognizes the mobile phone, it starts to cast the screen&lt;br&gt;</source>
            <translation>1.选择USB连接电脑与手机&lt;br&gt;&lt;br&gt;2.手机上“USB连接用途”选择“USB投屏”选项&lt;br&gt;&lt;br&gt;3.电脑端识别到手机后开始投屏&lt;br&gt;</translation>
        </message>
        <message>
            <source>&lt;H3&gt;Notice:&lt;/H3&gt;1.USB connection,Need to confirm whether the adb driver is installed.&lt;br&gt;2.USB connection for the first time.Need to pay attention to the mobile phone permission popup.&lt;br&gt;</source>
            <translation>&lt;H3&gt;注意：&lt;/H3&gt;1.USB连接，需确认是否已安装adb驱动。&lt;br&gt;2.首次USB连接，需留意手机上的权限弹窗。&lt;br&gt;</translation>
        </message>
        <message>
            <source>&lt;p style='font-size:20px;font-weight:bold;'&gt;Welcome to Solvane Studio&lt;/p&gt;</source>
            <translation>&lt;p style='font-size:20px;font-weight:bold;'&gt;欢迎使用 Solvane Studio&lt;/p&gt;</translation>
        </message>
        <message>
            <source>Screen on</source>
            <translation>亮屏</translation>
        </message>
        <message>
            <source>Screen off</source>
            <translation>息屏</translation>
        </message>
        <message>
            <source>Exit Solvane Studio?</source>
            <translation>退出 Solvane Studio？</translation>
        </message>
        <message>
            <source>Use full screen,will switch mutil window.Do you whant to do?And Application will restart.</source>
            <translation>全屏需切换为多窗口模式，是否继续？程序将重新启动。</translation>
        </message>
        <message>
            <source>This feature is temporarily not supported in portrait mode</source>
            <translation>竖屏模式下暂不支持此功能</translation>
        </message>
        <message>
            <source>Adjust to the most suitable picture quality for computer live video capture</source>
            <translation>已调整为最适合电脑直播采集的画面</translation>
        </message>
        <message>
            <source>Default on</source>
            <translation>默认开启</translation>
        </message>
        <message>
            <source>At the same time, open the window to delay closing. Avoid disconnection caused by unstable connection to affect live broadcast.</source>
            <translation>同时开启窗口延迟关闭，避免连接不稳定导致断开而影响直播。</translation>
        </message>
        <message>
            <source>Switch frequently, please try again later.</source>
            <translation>切换过于频繁，请稍后再试。</translation>
        </message>
        <message>
            <source>20 minutes will generate a %1G file.</source>
            <translation>录制20分钟将生成约%1G的文件。</translation>
        </message>
        <message>
            <source>20 minutes will generate a %1M file.</source>
            <translation>录制20分钟将生成约%1M的文件。</translation>
        </message>
        <message>
            <source>Confirm</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Jump</source>
            <translation>前往</translation>
        </message>
        <message>
            <source>Connection timed out, please check related help.</source>
            <translation>连接超时，请查看相关帮助。</translation>
        </message>
        <message>
            <source>The layout changes and will restart.</source>
            <translation>布局已改变，程序将重新启动。</translation>
        </message>
        <message>
            <source>adb server doesn't match this client,Will killing.</source>
            <translation>adb服务与本程序版本不符，将结束旧的adb进程。</translation>
        </message>
        <message>
            <source>Record Video failed!</source>
            <translation>录屏失败！</translation>
        </message>
        <message>
            <source>The device bridge %1 cannot be started. Install adb, or name it with "AdbPath" in config.ini.</source>
            <translation>设备桥 %1 无法启动。请安装adb，或在 config.ini 中用 "AdbPath" 指定它。</translation>
        </message>
        <message>
            <source>Restore window</source>
            <translation>还原窗口</translation>
        </message>
        <message>
            <source>Live broadcast optimization</source>
            <translation>直播优化</translation>
        </message>
        <message>
            <source>Keyboard mapping</source>
            <translation>键盘映射</translation>
        </message>
        <message>
            <source>Setting</source>
            <translation>设置</translation>
        </message>
        <message>
            <source>Minimize Window</source>
            <translation>最小化</translation>
        </message>
        <message>
            <source>Full Screen</source>
            <translation>全屏</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>Stop Casting</source>
            <translation>停止投屏</translation>
        </message>
        <message>
            <source>End Recording</source>
            <translation>结束录屏</translation>
        </message>
        <message>
            <source>Start Recording</source>
            <translation>开始录屏</translation>
        </message>
        <message>
            <source>Source Recoding</source>
            <translation>录屏文件</translation>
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
            <source>The key map "%1" could not be read. The file was kept as "%2".</source>
            <translation>键位方案“%1”无法读取，原文件已另存为“%2”。</translation>
        </message>
        <message>
            <source>The key map "%1" could not be read.</source>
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
        <message>
            <source>The lock screen state does not support opening</source>
            <translation>锁屏状态下不支持开启</translation>
        </message>
        <message>
            <source>Please use it in the game</source>
            <translation>请在游戏中使用</translation>
        </message>
        <message>
            <source>Small window projection does not support ultra wide angle</source>
            <translation>小窗投屏不支持超广角</translation>
        </message>
        <message>
            <source>The game is not supported at the moment</source>
            <translation>暂不支持该游戏</translation>
        </message>
        <message>
            <source>The window mode changes and the application will restart.</source>
            <translation>窗口模式改变，应用将重启。</translation>
        </message>
        <message>
            <source>select path</source>
            <translation>选择路径</translation>
        </message>
        <message>
            <source>Extreme</source>
            <translation>极清</translation>
        </message>
        <message>
            <source>High</source>
            <translation>超高清</translation>
        </message>
        <message>
            <source>Auto</source>
            <translation>自适应</translation>
        </message>
        <message>
            <source>Loud sound</source>
            <translation>外放音效</translation>
        </message>
        <message>
            <source>Default</source>
            <translation>默认</translation>
        </message>
        <message>
            <source>Version Info</source>
            <translation>   版本信息</translation>
        </message>
        <message>
            <source>The version check failed, please try again later.</source>
            <translation>版本检测失败，请稍后再试。</translation>
        </message>
        <message>
            <source>Image quality enhancement</source>
            <translation>画质增强</translation>
        </message>
        <message>
            <source>Image quality restoration</source>
            <translation>画质还原</translation>
        </message>
        <message>
            <source>Text restoration</source>
            <translation>文字还原</translation>
        </message>
        <message>
            <source>Text enhancement</source>
            <translation>文字增强</translation>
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
        <name>SolvaneDialog</name>
        <message>
            <source>扫码连接</source>
            <translation>扫码连接</translation>
        </message>
        <message>
            <source>USB连接</source>
            <translation>USB连接</translation>
        </message>
        <message>
            <source>键盘映射</source>
            <translation>键盘映射</translation>
        </message>
        <message>
            <source>设置</source>
            <translation>设置</translation>
        </message>
        <message>
            <source>手机息屏</source>
            <translation>手机息屏</translation>
        </message>
        <message>
            <source>截图</source>
            <translation>截图</translation>
        </message>
        <message>
            <source>录屏</source>
            <translation>录屏</translation>
        </message>
        <message>
            <source>主播窗口</source>
            <translation>主播窗口</translation>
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
    <context>
        <name>SolvaneSettingDialog</name>
        <message>
            <source>画质质量</source>
            <translation>画质质量</translation>
        </message>
        <message>
            <source>极清</source>
            <translation>极清</translation>
        </message>
        <message>
            <source>超高清</source>
            <translation>超高清</translation>
        </message>
        <message>
            <source>高清</source>
            <translation>高清</translation>
        </message>
        <message>
            <source>标清</source>
            <translation>标清</translation>
        </message>
        <message>
            <source>流畅</source>
            <translation>流畅</translation>
        </message>
        <message>
            <source>声音来源</source>
            <translation>声音来源</translation>
        </message>
        <message>
            <source>系统声音和麦克风</source>
            <translation>系统声音和麦克风</translation>
        </message>
        <message>
            <source>系统声音</source>
            <translation>系统声音</translation>
        </message>
        <message>
            <source>麦克风</source>
            <translation>麦克风</translation>
        </message>
        <message>
            <source>无</source>
            <translation>无</translation>
        </message>
        <message>
            <source>投屏音效</source>
            <translation>投屏音效</translation>
        </message>
        <message>
            <source>默认</source>
            <translation>默认</translation>
        </message>
        <message>
            <source>射击增强</source>
            <translation>射击增强</translation>
        </message>
        <message>
            <source>耳机音效</source>
            <translation>耳机音效</translation>
        </message>
        <message>
            <source>脚步声1</source>
            <translation>脚步声1</translation>
        </message>
        <message>
            <source>脚步声2</source>
            <translation>脚步声2</translation>
        </message>
        <message>
            <source>脚步声3</source>
            <translation>脚步声3</translation>
        </message>
        <message>
            <source>脚步声4</source>
            <translation>脚步声4</translation>
        </message>
        <message>
            <source>无线投屏</source>
            <translation>无线投屏</translation>
        </message>
        <message>
            <source>高帧率</source>
            <translation>高帧率</translation>
        </message>
        <message>
            <source>*需要较高的电脑性能，和良好的WIFI环境</source>
            <translation>*需要较高的电脑性能，和良好的WIFI环境。</translation>
        </message>
        <message>
            <source>投屏设置</source>
            <translation>投屏设置</translation>
        </message>
        <message>
            <source>显示电脑端帧率</source>
            <translation>显示投屏帧率</translation>
        </message>
        <message>
            <source>限制投屏帧率到60</source>
            <translation>限制投屏帧率到60</translation>
        </message>
        <message>
            <source>投屏时默认开启直播优化</source>
            <translation>投屏时默认开启直播优化</translation>
        </message>
        <message>
            <source>延迟关闭窗口</source>
            <translation>延迟关闭窗口</translation>
        </message>
        <message>
            <source>&lt;ul&gt;开启后，USB投屏数据线断开时5秒内尝试重连且投屏窗口不关闭&lt;ul&gt;</source>
            <translation>&lt;ul&gt;开启后，USB投屏数据线断开时5秒内尝试重连且投屏窗口不关闭&lt;ul&gt;</translation>
        </message>
        <message>
            <source>单窗口模式</source>
            <translation>单窗口模式</translation>
        </message>
        <message>
            <source>&lt;ul&gt;直播时，分离标题与投屏的图层到不同窗口，方便分开捕捉画面&lt;ul&gt;</source>
            <translation>&lt;ul&gt;直播时，分离标题与投屏的图层到不同窗口，方便分开捕捉画面&lt;ul&gt;</translation>
        </message>
        <message>
            <source>隐私模式</source>
            <translation>隐私模式</translation>
        </message>
        <message>
            <source>&lt;ul&gt;开启后，投屏端不显示下拉通知栏内容，同时在密码输入场景不显示画面，保护您的隐私&lt;ul&gt;</source>
            <translation>&lt;ul&gt;开启后，投屏端不显示下拉通知栏内容，同时在密码输入场景不显示画面，保护您的隐私&lt;ul&gt;</translation>
        </message>
        <message>
            <source>录屏画质</source>
            <translation>录屏画质</translation>
        </message>
        <message>
            <source>智能</source>
            <translation>智能</translation>
        </message>
        <message>
            <source>TextLabel</source>
            <translation>TextLabel</translation>
        </message>
        <message>
            <source>   720P 10M</source>
            <translation>   720P 10M</translation>
        </message>
        <message>
            <source>   1080P 12M</source>
            <translation>   1080P 12M</translation>
        </message>
        <message>
            <source>   1080P 16M</source>
            <translation>   1080P 16M</translation>
        </message>
        <message>
            <source>原画</source>
            <translation>原画</translation>
        </message>
        <message>
            <source>1080P</source>
            <translation>1080P</translation>
        </message>
        <message>
            <source>1280</source>
            <translation>1280</translation>
        </message>
        <message>
            <source>1080</source>
            <translation>1080</translation>
        </message>
        <message>
            <source>720P</source>
            <translation>720P</translation>
        </message>
        <message>
            <source>Auto</source>
            <translation>Auto</translation>
        </message>
        <message>
            <source>60FPS</source>
            <translation>60FPS</translation>
        </message>
        <message>
            <source>90FPS</source>
            <translation>90FPS</translation>
        </message>
        <message>
            <source>120FPS</source>
            <translation>120FPS</translation>
        </message>
        <message>
            <source>MP4</source>
            <translation>MP4</translation>
        </message>
        <message>
            <source>MKV</source>
            <translation>MKV</translation>
        </message>
        <message>
            <source>AVI</source>
            <translation>AVI</translation>
        </message>
        <message>
            <source>编码方式</source>
            <translation>编码方式</translation>
        </message>
        <message>
            <source>软件编码</source>
            <translation>软件编码</translation>
        </message>
        <message>
            <source>硬件编码</source>
            <translation>硬件编码</translation>
        </message>
        <message>
            <source>录屏画质增强</source>
            <translation>录屏画质增强</translation>
        </message>
        <message>
            <source>开</source>
            <translation>开</translation>
        </message>
        <message>
            <source>关</source>
            <translation>关</translation>
        </message>
        <message>
            <source>录屏方向（方向为录制视频播放的横竖屏状态）</source>
            <translation>录屏方向</translation>
        </message>
        <message>
            <source>自动</source>
            <translation>自动</translation>
        </message>
        <message>
            <source>水平</source>
            <translation>水平</translation>
        </message>
        <message>
            <source>垂直</source>
            <translation>垂直</translation>
        </message>
        <message>
            <source>录屏存储</source>
            <translation>录屏存储</translation>
        </message>
        <message>
            <source>保存路径</source>
            <translation>保存路径</translation>
        </message>
        <message>
            <source>Solvane水印（录制的视频将带有Solvane水印）</source>
            <translation>Solvane水印</translation>
        </message>
        <message>
            <source>*投屏直录需要消耗较高的电脑性能；也会影响同时开启的其他程序性能。</source>
            <translation>*投屏直录需要消耗较高的电脑性能；也会影响同时开启的其他程序性能。</translation>
        </message>
        <message>
            <source>操作设置</source>
            <translation>操作设置</translation>
        </message>
        <message>
            <source>鼠标灵敏度</source>
            <translation>鼠标灵敏度</translation>
        </message>
        <message>
            <source>按键透明度</source>
            <translation>按键透明度</translation>
        </message>
        <message>
            <source>Solvane实验室</source>
            <translation>Solvane实验室</translation>
        </message>
        <message>
            <source>狩猎模式</source>
            <translation>狩猎模式</translation>
        </message>
        <message>
            <source>&lt;ul&gt;开启画面反色，助你找出潜藏于草地中的伏地魔&lt;/ul&gt;</source>
            <translation>&lt;ul&gt;开启画面反色，助你找出潜藏于草地中的伏地魔&lt;/ul&gt;</translation>
        </message>
        <message>
            <source>超广角模式</source>
            <translation>超广角模式</translation>
        </message>
        <message>
            <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;ul style="margin-top: 0px; margin-bottom: 0px; margin-left: 0px; margin-right: 0px; -qt-list-indent: 1;"&gt;&lt;li style="margin-top:12px;"&gt;开启后将增加游戏视野范围，但将改变画面的长宽比以及游戏内按键&lt;br/&gt;布局，建议保存一套专用键位。&lt;/li&gt;&lt;li&gt;开启后游戏控制中心不能拉出，画中画、小窗挂机等功能不能使用。&lt;/li&gt;&lt;li style="margin-bottom:12px;"&gt;目前仅支持和平精英和PUBG Mobile。&lt;/li&gt;&lt;/ul&gt;&lt;/body&gt;&lt;/html&gt;</source>
            <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;ul style="margin-top: 0px; margin-bottom: 0px; margin-left: 0px; margin-right: 0px; -qt-list-indent: 1;"&gt;&lt;li style="margin-top:12px;"&gt;开启后将增加游戏视野范围，但将改变画面的长宽比以及游戏内按键&lt;br/&gt;布局，建议保存一套专用键位。&lt;/li&gt;&lt;li&gt;开启后游戏控制中心不能拉出，画中画、小窗挂机等功能不能使用。&lt;/li&gt;&lt;li style="margin-bottom:12px;"&gt;目前仅支持和平精英和PUBG Mobile。&lt;/li&gt;&lt;/ul&gt;&lt;/body&gt;&lt;/html&gt;</translation>
        </message>
        <message>
            <source>当前版本</source>
            <translation>当前版本</translation>
        </message>
        <message>
            <source>检测更新</source>
            <translation>检测更新</translation>
        </message>
        <message>
            <source>关闭</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>   基础设置</source>
            <translation>   基础设置</translation>
        </message>
        <message>
            <source>   投屏直录</source>
            <translation>   投屏直录</translation>
        </message>
        <message>
            <source>   操作设置</source>
            <translation>   操作设置</translation>
        </message>
        <message>
            <source>   Solvane实验室</source>
            <translation>   Solvane实验室</translation>
        </message>
        <message>
            <source>   版本检测</source>
            <translation>   版本检测</translation>
        </message>
        <message>
            <source>设置</source>
            <translation>设置</translation>
        </message>
    </context>
    <context>
        <name>ShaderSettingDialog</name>
        <message>
            <source>辅助窗口</source>
            <translation>辅助窗口</translation>
        </message>
        <message>
            <source>DisplaySetting</source>
            <translation>显示设置</translation>
        </message>
        <message>
            <source>切换画质</source>
            <translation>切换画质</translation>
        </message>
        <message>
            <source>文字增强</source>
            <translation>文字增强</translation>
        </message>
        <message>
            <source>Saturation</source>
            <translation>饱和度</translation>
        </message>
        <message>
            <source>Exposure  </source>
            <translation>曝光度</translation>
        </message>
        <message>
            <source>Brightness</source>
            <translation>亮  度</translation>
        </message>
        <message>
            <source>Contrast   </source>
            <translation>对比度</translation>
        </message>
        <message>
            <source>HueAdjust  </source>
            <translation>色  相</translation>
        </message>
        <message>
            <source>Sharpness</source>
            <translation>锐  化</translation>
        </message>
        <message>
            <source>Gamma</source>
            <translation>伽马</translation>
        </message>
    </context>
    <context>
        <name>VideoSetting</name>
        <message>
            <source>select path</source>
            <translation>选择路径</translation>
        </message>
        <message>
            <source>录屏设置</source>
            <translation>录屏设置</translation>
        </message>
        <message>
            <source>录屏画质</source>
            <translation>录屏画质</translation>
        </message>
        <message>
            <source>标清</source>
            <translation>标清</translation>
        </message>
        <message>
            <source>高清</source>
            <translation>高清</translation>
        </message>
        <message>
            <source>超清</source>
            <translation>超清</translation>
        </message>
        <message>
            <source>分辨率</source>
            <translation>分辨率</translation>
        </message>
        <message>
            <source>原画</source>
            <translation>原画</translation>
        </message>
        <message>
            <source>文件格式</source>
            <translation>文件格式</translation>
        </message>
        <message>
            <source>录屏存储</source>
            <translation>录屏存储</translation>
        </message>
        <message>
            <source>保存路径</source>
            <translation>保存路径</translation>
        </message>
        <message>
            <source>确定</source>
            <translation>确定</translation>
        </message>
    </context>
    <context>
        <name>videotoolbar</name>
        <message>
            <source>键盘映射</source>
            <translation>键盘映射</translation>
        </message>
        <message>
            <source>设置</source>
            <translation>设置</translation>
        </message>
        <message>
            <source>窗口化</source>
            <translation>窗口化</translation>
        </message>
        <message>
            <source>手机息屏</source>
            <translation>手机息屏</translation>
        </message>
    </context>
</TS>
