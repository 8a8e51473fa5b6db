<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>UiText</name>
    <message>
        <location filename="../ui_texts.cpp" line="19"/>
        <location filename="../ui_texts.cpp" line="100"/>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="20"/>
        <source>結合</source>
        <translation>Join</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="21"/>
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="22"/>
        <location filename="../ui_texts.cpp" line="66"/>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="23"/>
        <location filename="../ui_texts.cpp" line="101"/>
        <source>早送り</source>
        <translation>Faster</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="24"/>
        <source>映像反転</source>
        <translation>Flip picture</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="25"/>
        <location filename="../ui_texts.cpp" line="102"/>
        <source>コマ送り</source>
        <translation>Step</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="26"/>
        <source>大</source>
        <translation>Large</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="27"/>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="28"/>
        <source>次</source>
        <translation>Next recording</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="29"/>
        <location filename="../ui_texts.cpp" line="103"/>
        <source>参照</source>
        <translation>Choose source</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="30"/>
        <location filename="../ui_texts.cpp" line="104"/>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="31"/>
        <location filename="../ui_texts.cpp" line="105"/>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="32"/>
        <source>前</source>
        <translation>Previous recording</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="33"/>
        <source>ビデオリペア</source>
        <translation>Repair video</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="34"/>
        <source>セーブ</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="35"/>
        <location filename="../ui_texts.cpp" line="106"/>
        <location filename="../ui_texts.cpp" line="146"/>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="36"/>
        <location filename="../ui_texts.cpp" line="107"/>
        <source>スロー</source>
        <translation>Slower</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="37"/>
        <source>小</source>
        <translation>Small</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="38"/>
        <location filename="../ui_texts.cpp" line="108"/>
        <source>静止画</source>
        <translation>Save still</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="39"/>
        <source>先頭</source>
        <translation>Go to start</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="40"/>
        <source>拡大</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="41"/>
        <source>緊急</source>
        <translation>Emergency</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="42"/>
        <source>ファイルNo.</source>
        <translation>File No.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="43"/>
        <location filename="../ui_texts.cpp" line="48"/>
        <source>衝撃</source>
        <translation>Impact</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="44"/>
        <source>衝撃＋マニュアル</source>
        <translation>Impact + manual</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="45"/>
        <source>常時</source>
        <translation>Normal</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="46"/>
        <location filename="../ui_texts.cpp" line="49"/>
        <source>マニュアル</source>
        <translation>Manual</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="47"/>
        <source>駐車</source>
        <translation>Parking</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="50"/>
        <source>録画トリガー</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="51"/>
        <source>データサイズ</source>
        <translation>Data size</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="52"/>
        <source>日付,</source>
        <translation>Date,</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="53"/>
        <source>ファイル名,</source>
        <translation>File name,</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="54"/>
        <source>ファイルNo.,</source>
        <translation>File No.,</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="55"/>
        <source>フレームレート,</source>
        <translation>Frame rate,</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="56"/>
        <source>%d個</source>
        <translation>%d files</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="57"/>
        <source>画質,</source>
        <translation>Quality,</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="58"/>
        <source>録画サイズ,</source>
        <translation>Picture size,</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="59"/>
        <source>録画時間,</source>
        <translation>Length,</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="60"/>
        <source>開始時刻,</source>
        <translation>Start time,</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="61"/>
        <source>録画トリガー,</source>
        <translation>Trigger,</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="62"/>
        <source>バックアップ</source>
        <translation>Backup</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="63"/>
        <source>動画連結</source>
        <translation>Join recordings</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="64"/>
        <source>次へ</source>
        <translation>Next</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="65"/>
        <source>日付</source>
        <translation>Date</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="67"/>
        <source>完了しました。</source>
        <translation>Done.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="68"/>
        <source>終了</source>
        <translation>Finished</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="69"/>
        <source>ファイル名</source>
        <translation>File name</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="70"/>
        <source>ファイルサイズ</source>
        <translation>File size</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="71"/>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="72"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="73"/>
        <source>全選択</source>
        <translation>Select all</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="74"/>
        <source>表示された全てを選択</source>
        <translation>Select all shown</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="75"/>
        <source>全てのファイルを表示</source>
        <translation>Show all files</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="76"/>
        <source>終了時刻</source>
        <translation>End time</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="77"/>
        <source>開始時刻</source>
        <translation>Start time</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="78"/>
        <source>高画質</source>
        <translation>High quality</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="79"/>
        <source>低画質</source>
        <translation>Low quality</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="80"/>
        <source>再生速度x2.0</source>
        <translation>Speed x2.0</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="81"/>
        <source>再生速度x4.0</source>
        <translation>Speed x4.0</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="82"/>
        <source>再生速度x0.5</source>
        <translation>Speed x0.5</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="83"/>
        <source>再生速度x0.25</source>
        <translation>Speed x0.25</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="84"/>
        <source>前後</source>
        <translation>Fwd/back</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="85"/>
        <source>左右</source>
        <translation>Left/right</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="86"/>
        <source>上下</source>
        <translation>Up/down</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="87"/>
        <source>ドライブサポート&#x3000;急加速</source>
        <translation>Driving aid: sudden start</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="88"/>
        <source>ドライブサポート&#x3000;急ブレーキ</source>
        <translation>Driving aid: hard braking</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="89"/>
        <source>ドライブサポート&#x3000;急ハンドル</source>
        <translation>Driving aid: sharp turn</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="90"/>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="91"/>
        <source>急加速</source>
        <translation>Sudden start</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="92"/>
        <source>急ブレーキ</source>
        <translation>Hard braking</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="93"/>
        <source>急下降</source>
        <translation>Sudden drop</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="94"/>
        <source>急ハンドル</source>
        <translation>Sharp turn</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="95"/>
        <source>急上昇</source>
        <translation>Sudden rise</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="96"/>
        <source>マニュアル録画</source>
        <translation>Manual recording</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="97"/>
        <location filename="../ui_texts.cpp" line="147"/>
        <source>緊急録画停止</source>
        <translation>Emergency recording stopped</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="98"/>
        <source>駐車監視</source>
        <translation>Parking watch</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="99"/>
        <location filename="../ui_texts.cpp" line="152"/>
        <source>速度超過</source>
        <translation>Speeding</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="109"/>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="110"/>
        <source>フルスクリーン（縦横比を維持）</source>
        <translation>Full screen (keep aspect ratio)</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="111"/>
        <source>フルスクリーン（ストレッチ）</source>
        <translation>Full screen (stretch)</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="112"/>
        <source>同名のファイルが存在します。続行しますか？</source>
        <translation>A file with this name exists. Replace it?</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="113"/>
        <source>動画ファイルの保存に失敗しました。</source>
        <translation>The video file could not be saved.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="114"/>
        <source>動画の連結に失敗しました。</source>
        <translation>The recordings could not be joined.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="115"/>
        <source>CSVファイルが作成できません。</source>
        <translation>The CSV file cannot be created.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="116"/>
        <source>動画ファイルの削除に失敗しました。</source>
        <translation>The recording could not be deleted.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="117"/>
        <source>フォルダパスの取得に失敗しました。</source>
        <translation>The folder path could not be read.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="118"/>
        <source>動画のオープンに失敗しました。</source>
        <translation>The recording could not be opened.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="119"/>
        <source>画像の保存に失敗しました。</source>
        <translation>The picture could not be saved.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="120"/>
        <source>動画ファイルがありません。</source>
        <translation>There are no recordings.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="121"/>
        <source>バックアップフォルダーを選択してください。</source>
        <translation>Choose a folder for the still.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="122"/>
        <source>出力先フォルダーを選択してください。</source>
        <translation>Choose the folder to write to.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="123"/>
        <source>動画フォルダーを選択してください。</source>
        <translation>Choose a folder of recordings.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="124"/>
        <source>表示数が1500を超えています。1500項目表示します。</source>
        <translation>More than 1500 files: the first 1500 are listed.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="125"/>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="126"/>
        <source>新しいバージョンのソフトを利用できます。<byte value="xd"/>
ダウンロードする場合は下記URLをクリックしてください。</source>
        <translation>A new version is available.<byte value="xd"/>
Click the link below to download it.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="130"/>
        <source>ソフトの更新情報</source>
        <translation>Software update</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="131"/>
        <source>現在のバージョン：</source>
        <translation>Current version: </translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="132"/>
        <source>ドライブレコーダー本体</source>
        <translation>Drive recorder</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="133"/>
        <source>更新バージョン：</source>
        <translation>New version: </translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="134"/>
        <source>ビューワーソフト</source>
        <translation>Viewer</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="135"/>
        <source>メイリオ</source>
        <translation>Noto Sans</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="136"/>
        <source>コーデックとスプリッターをインストールしてください。</source>
        <translation>Please install the codecs this video needs.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="137"/>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="138"/>
        <source>ドライブサポート</source>
        <translation>Driving aid</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="139"/>
        <source>SDカードの初期化</source>
        <translation>Format SD card</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="140"/>
        <source>パスワード設定</source>
        <translation>Password</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="141"/>
        <source>新しいパスワード確認:</source>
        <translation>Confirm new password:</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="142"/>
        <source>現在のパスワード:</source>
        <translation>Current password:</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="143"/>
        <source>新しいパスワード:</source>
        <translation>New password:</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="144"/>
        <source>SDカードの設定</source>
        <translation>SD card settings</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="145"/>
        <source>ドライブ選択:</source>
        <translation>Drive:</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="148"/>
        <source>駐車監視衝撃</source>
        <translation>Impacts while parked</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="149"/>
        <source>ファームウェアの更新</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="150"/>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="151"/>
        <source>加速度グラフ/マップアイコン表示設定</source>
        <translation>G-sensor graph and map markers</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="153"/>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="154"/>
        <source>フォルダー</source>
        <translation>Folder</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="155"/>
        <source>参照先</source>
        <translation>Source</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="156"/>
        <source>SDカード</source>
        <translation>SD card</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="157"/>
        <source>実行中...</source>
        <translation>Working...</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="158"/>
        <source>お待ちください...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="159"/>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="160"/>
        <source>マップに戻る</source>
        <translation>Back to map</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="161"/>
        <source>サイズオーバーです。</source>
        <translation>The selection is too large.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="162"/>
        <source>車両情報</source>
        <translation>Vehicle</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="163"/>
        <source>駐車衝撃</source>
        <translation>Parking impact</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="164"/>
        <source>ファイル数を減らしてください。</source>
        <translation>Please choose fewer files.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="165"/>
        <source>オービス</source>
        <translation>Speed camera</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="166"/>
        <location filename="../ui_texts.cpp" line="168"/>
        <source>レーダー</source>
        <translation>Radar</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="167"/>
        <source>速度取締機</source>
        <translation>Speed camera</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="169"/>
        <source>自動速度取締機</source>
        <translation>Automatic speed camera</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="170"/>
        <source>レーダー波警報</source>
        <translation>Radar alert</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="171"/>
        <source>駐車タイムラプス</source>
        <translation>Parking time-lapse</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="172"/>
        <source>タイムラプス</source>
        <translation>Time-lapse</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="173"/>
        <source>マップ</source>
        <translation>Map</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="174"/>
        <source>表示モード切替</source>
        <translation>Switch view</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="175"/>
        <source>表示位置を戻す</source>
        <translation>Reset view</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="176"/>
        <source>全ての機能を有効にするために、Microsoft(R) DirectX(R) 9.0c エンドユーザーランタイムをインストールしてください。</source>
        <translation>To use every feature, please install the Microsoft(R) DirectX(R) 9.0c end-user runtime.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="179"/>
        <source>マップ表示切替</source>
        <translation>Show or hide map</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="180"/>
        <source>上</source>
        <translation>Up</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="181"/>
        <source>下</source>
        <translation>Down</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="182"/>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="183"/>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="184"/>
        <source>リセット</source>
        <translation>Reset</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="185"/>
        <source>録画方式,</source>
        <translation>Recording mode,</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="186"/>
        <source>2分割</source>
        <translation>Split</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="187"/>
        <source>ラウンド</source>
        <translation>Round</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="190"/>
        <source>クリップの開始点 (I)</source>
        <translation>Clip start (I)</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="191"/>
        <source>クリップの終了点 (O)</source>
        <translation>Clip end (O)</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="192"/>
        <source>視点の動きを記録</source>
        <translation>Record view movement</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="193"/>
        <source>クリップを書き出す…</source>
        <translation>Export clip…</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="195"/>
        <source>クリップの書き出し</source>
        <translation>Export clip</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="196"/>
        <source>日時・速度・Gを映像に重ねる</source>
        <translation>Show date, speed and G on the video</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="197"/>
        <source>書き出す</source>
        <translation>Export</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="199"/>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="201"/>
        <source>全ての機能を有効にするために、OpenGL 3.3 に対応したグラフィックドライバーをインストールしてください。</source>
        <translation>To use every feature, please install a graphics driver with OpenGL 3.3.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="204"/>
        <source>クリップの書き出しに失敗しました。</source>
        <translation>The clip could not be exported.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="205"/>
        <source>地図ファイルを読み込めません。</source>
        <translation>The map file cannot be read.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="207"/>
        <source>ファイルを読み込めません。</source>
        <translation>The file cannot be read.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="208"/>
        <source>ファイルが空です。</source>
        <translation>The file is empty.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="209"/>
        <source>MP4 / MOV ファイルではありません。</source>
        <translation>This is not an MP4 or MOV file.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="210"/>
        <source>録画が途中で途切れています（ファイルの終わりがありません）。</source>
        <translation>The recording breaks off (the end of the file is missing).</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="212"/>
        <source>フラグメント形式の MP4 は再生できません。</source>
        <translation>Fragmented MP4 files cannot be played.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="213"/>
        <source>映像が含まれていません。</source>
        <translation>The file holds no video.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="214"/>
        <source>ファイルが壊れています。</source>
        <translation>The file is damaged.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="215"/>
        <source>録画時間が短すぎます（1.5 秒未満）。</source>
        <translation>The recording is too short (under 1.5 seconds).</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="216"/>
        <source>この映像の形式には対応していません。</source>
        <translation>This video format is not supported.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="217"/>
        <source>静止画のファイルです（動画ではありません）。</source>
        <translation>This is a still picture, not a video.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="218"/>
        <source>映像のデータがファイルに含まれていません。</source>
        <translation>The file holds no picture data.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="220"/>
        <source>読み込めない録画（ファイル名のみ出力）: </source>
        <translation>Unreadable recordings (name only): </translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="222"/>
        <source>オフライン：保存済みの地図を表示しています</source>
        <translation>Offline: showing the stored map</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="223"/>
        <source>インターネットに接続されていないため、
地図を表示できません。</source>
        <translation>The map cannot be shown
without an internet connection.</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="226"/>
        <source>表示言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="227"/>
        <source>自動</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="229"/>
        <source>日本語</source>
        <translation>English</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="230"/>
        <source>速度の単位</source>
        <translation>Speed unit</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="231"/>
        <source>km/h</source>
        <translation>km/h</translation>
    </message>
    <message>
        <location filename="../ui_texts.cpp" line="232"/>
        <source>mph</source>
        <translation>mph</translation>
    </message>
</context>
</TS>
