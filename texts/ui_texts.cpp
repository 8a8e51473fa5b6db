/*
 * Holds the program's Japanese text table and answers lookups by slot, letting an installed
 * translation replace individual slots. GetUiText(slot, column) reads the fixed table alone;
 * GetUiText(slot) also prefers the translation's text when both it and the table's are non-empty.
 * SetUiTextTranslation installs a list built elsewhere, one string per slot, and keeps every
 * distinct list alive until exit so string_views already returned stay valid. The column and the
 * translation live in separate atomics, read on each lookup. The remaining functions map a locale
 * name to a language id and that id to a column.
 */
#include "texts/ui_texts.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

// lupdate collects the table's texts through this marker (context "UiText"); the compiler sees
// the plain literals.
#define QT_TRANSLATE_NOOP(context, text) text

namespace tavrilo {
namespace {

// Column 0. The second column repeats it, so it is not stored twice. Slots 0..163 are the
// table as it was first laid out; from 164 on are the texts the program added since, and the
// slots after them are empty.
constexpr std::array<std::string_view, kUiTextsInUse> kTexts = {
    QT_TRANSLATE_NOOP("UiText", "閉じる"),                                            // 0
    QT_TRANSLATE_NOOP("UiText", "結合"),                                              // 1
    QT_TRANSLATE_NOOP("UiText", "CSV"),                                               // 2
    QT_TRANSLATE_NOOP("UiText", "削除"),                                              // 3
    QT_TRANSLATE_NOOP("UiText", "早送り"),                                            // 4
    QT_TRANSLATE_NOOP("UiText", "映像反転"),                                          // 5
    QT_TRANSLATE_NOOP("UiText", "コマ送り"),                                          // 6
    QT_TRANSLATE_NOOP("UiText", "大"),                                                // 7
    QT_TRANSLATE_NOOP("UiText", "中"),                                                // 8
    QT_TRANSLATE_NOOP("UiText", "次"),                                                // 9
    QT_TRANSLATE_NOOP("UiText", "参照"),                                              // 10
    QT_TRANSLATE_NOOP("UiText", "一時停止"),                                          // 11
    QT_TRANSLATE_NOOP("UiText", "再生"),                                              // 12
    QT_TRANSLATE_NOOP("UiText", "前"),                                                // 13
    QT_TRANSLATE_NOOP("UiText", "ビデオリペア"),                                      // 14
    QT_TRANSLATE_NOOP("UiText", "セーブ"),                                            // 15
    QT_TRANSLATE_NOOP("UiText", "設定"),                                              // 16
    QT_TRANSLATE_NOOP("UiText", "スロー"),                                            // 17
    QT_TRANSLATE_NOOP("UiText", "小"),                                                // 18
    QT_TRANSLATE_NOOP("UiText", "静止画"),                                            // 19
    QT_TRANSLATE_NOOP("UiText", "先頭"),                                              // 20
    QT_TRANSLATE_NOOP("UiText", "拡大"),                                              // 21
    QT_TRANSLATE_NOOP("UiText", "緊急"),                                              // 22
    QT_TRANSLATE_NOOP("UiText", "ファイルNo."),                                       // 23
    QT_TRANSLATE_NOOP("UiText", "衝撃"),                                              // 24
    QT_TRANSLATE_NOOP("UiText", "衝撃＋マニュアル"),                                  // 25
    QT_TRANSLATE_NOOP("UiText", "常時"),                                              // 26
    QT_TRANSLATE_NOOP("UiText", "マニュアル"),                                        // 27
    QT_TRANSLATE_NOOP("UiText", "駐車"),                                              // 28
    QT_TRANSLATE_NOOP("UiText", "衝撃"),                                              // 29
    QT_TRANSLATE_NOOP("UiText", "マニュアル"),                                        // 30
    QT_TRANSLATE_NOOP("UiText", "録画トリガー"),                                      // 31
    QT_TRANSLATE_NOOP("UiText", "データサイズ"),                                      // 32
    QT_TRANSLATE_NOOP("UiText", "日付,"),                                             // 33
    QT_TRANSLATE_NOOP("UiText", "ファイル名,"),                                       // 34
    QT_TRANSLATE_NOOP("UiText", "ファイルNo.,"),                                      // 35
    QT_TRANSLATE_NOOP("UiText", "フレームレート,"),                                   // 36
    QT_TRANSLATE_NOOP("UiText", "%d個"),                                              // 37
    QT_TRANSLATE_NOOP("UiText", "画質,"),                                             // 38
    QT_TRANSLATE_NOOP("UiText", "録画サイズ,"),                                       // 39
    QT_TRANSLATE_NOOP("UiText", "録画時間,"),                                         // 40
    QT_TRANSLATE_NOOP("UiText", "開始時刻,"),                                         // 41
    QT_TRANSLATE_NOOP("UiText", "録画トリガー,"),                                     // 42
    QT_TRANSLATE_NOOP("UiText", "バックアップ"),                                      // 43
    QT_TRANSLATE_NOOP("UiText", "動画連結"),                                          // 44
    QT_TRANSLATE_NOOP("UiText", "次へ"),                                              // 45
    QT_TRANSLATE_NOOP("UiText", "日付"),                                              // 46
    QT_TRANSLATE_NOOP("UiText", "削除"),                                              // 47
    QT_TRANSLATE_NOOP("UiText", "完了しました。"),                                    // 48
    QT_TRANSLATE_NOOP("UiText", "終了"),                                              // 49
    QT_TRANSLATE_NOOP("UiText", "ファイル名"),                                        // 50
    QT_TRANSLATE_NOOP("UiText", "ファイルサイズ"),                                    // 51
    QT_TRANSLATE_NOOP("UiText", "ID"),                                                // 52
    QT_TRANSLATE_NOOP("UiText", "保存"),                                              // 53
    QT_TRANSLATE_NOOP("UiText", "全選択"),                                            // 54
    QT_TRANSLATE_NOOP("UiText", "表示された全てを選択"),                              // 55
    QT_TRANSLATE_NOOP("UiText", "全てのファイルを表示"),                              // 56
    QT_TRANSLATE_NOOP("UiText", "終了時刻"),                                          // 57
    QT_TRANSLATE_NOOP("UiText", "開始時刻"),                                          // 58
    QT_TRANSLATE_NOOP("UiText", "高画質"),                                            // 59
    QT_TRANSLATE_NOOP("UiText", "低画質"),                                            // 60
    QT_TRANSLATE_NOOP("UiText", "再生速度x2.0"),                                      // 61
    QT_TRANSLATE_NOOP("UiText", "再生速度x4.0"),                                      // 62
    QT_TRANSLATE_NOOP("UiText", "再生速度x0.5"),                                      // 63
    QT_TRANSLATE_NOOP("UiText", "再生速度x0.25"),                                     // 64
    QT_TRANSLATE_NOOP("UiText", "前後"),                                              // 65
    QT_TRANSLATE_NOOP("UiText", "左右"),                                              // 66
    QT_TRANSLATE_NOOP("UiText", "上下"),                                              // 67
    QT_TRANSLATE_NOOP("UiText", "ドライブサポート　急加速"),                          // 68
    QT_TRANSLATE_NOOP("UiText", "ドライブサポート　急ブレーキ"),                      // 69
    QT_TRANSLATE_NOOP("UiText", "ドライブサポート　急ハンドル"),                      // 70
    QT_TRANSLATE_NOOP("UiText", "位置"),                                              // 71
    QT_TRANSLATE_NOOP("UiText", "急加速"),                                            // 72
    QT_TRANSLATE_NOOP("UiText", "急ブレーキ"),                                        // 73
    QT_TRANSLATE_NOOP("UiText", "急下降"),                                            // 74
    QT_TRANSLATE_NOOP("UiText", "急ハンドル"),                                        // 75
    QT_TRANSLATE_NOOP("UiText", "急上昇"),                                            // 76
    QT_TRANSLATE_NOOP("UiText", "マニュアル録画"),                                    // 77
    QT_TRANSLATE_NOOP("UiText", "緊急録画停止"),                                      // 78
    QT_TRANSLATE_NOOP("UiText", "駐車監視"),                                          // 79
    QT_TRANSLATE_NOOP("UiText", "速度超過"),                                          // 80
    QT_TRANSLATE_NOOP("UiText", "閉じる"),                                            // 81
    QT_TRANSLATE_NOOP("UiText", "早送り"),                                            // 82
    QT_TRANSLATE_NOOP("UiText", "コマ送り"),                                          // 83
    QT_TRANSLATE_NOOP("UiText", "参照"),                                              // 84
    QT_TRANSLATE_NOOP("UiText", "一時停止"),                                          // 85
    QT_TRANSLATE_NOOP("UiText", "再生"),                                              // 86
    QT_TRANSLATE_NOOP("UiText", "設定"),                                              // 87
    QT_TRANSLATE_NOOP("UiText", "スロー"),                                            // 88
    QT_TRANSLATE_NOOP("UiText", "静止画"),                                            // 89
    QT_TRANSLATE_NOOP("UiText", "停止"),                                              // 90
    QT_TRANSLATE_NOOP("UiText", "フルスクリーン（縦横比を維持）"),                    // 91
    QT_TRANSLATE_NOOP("UiText", "フルスクリーン（ストレッチ）"),                      // 92
    QT_TRANSLATE_NOOP("UiText", "同名のファイルが存在します。続行しますか？"),        // 93
    QT_TRANSLATE_NOOP("UiText", "動画ファイルの保存に失敗しました。"),                // 94
    QT_TRANSLATE_NOOP("UiText", "動画の連結に失敗しました。"),                        // 95
    QT_TRANSLATE_NOOP("UiText", "CSVファイルが作成できません。"),                     // 96
    QT_TRANSLATE_NOOP("UiText", "動画ファイルの削除に失敗しました。"),                // 97
    QT_TRANSLATE_NOOP("UiText", "フォルダパスの取得に失敗しました。"),                // 98
    QT_TRANSLATE_NOOP("UiText", "動画のオープンに失敗しました。"),                    // 99
    QT_TRANSLATE_NOOP("UiText", "画像の保存に失敗しました。"),                        // 100
    QT_TRANSLATE_NOOP("UiText", "動画ファイルがありません。"),                        // 101
    QT_TRANSLATE_NOOP("UiText", "バックアップフォルダーを選択してください。"),        // 102
    QT_TRANSLATE_NOOP("UiText", "出力先フォルダーを選択してください。"),              // 103
    QT_TRANSLATE_NOOP("UiText", "動画フォルダーを選択してください。"),                // 104
    QT_TRANSLATE_NOOP("UiText", "表示数が1500を超えています。1500項目表示します。"),  // 105
    QT_TRANSLATE_NOOP("UiText", "確認"),                                              // 106
    QT_TRANSLATE_NOOP("UiText",
                      "新しいバージョンのソフトを利用できます。\r\nダウンロードする場合は下記URLを"
                      "クリックしてくださ"
                      "い。"),                                                            // 107
    QT_TRANSLATE_NOOP("UiText", "ソフトの更新情報"),                                      // 108
    QT_TRANSLATE_NOOP("UiText", "現在のバージョン："),                                    // 109
    QT_TRANSLATE_NOOP("UiText", "ドライブレコーダー本体"),                                // 110
    QT_TRANSLATE_NOOP("UiText", "更新バージョン："),                                      // 111
    QT_TRANSLATE_NOOP("UiText", "ビューワーソフト"),                                      // 112
    QT_TRANSLATE_NOOP("UiText", "メイリオ"),                                              // 113
    QT_TRANSLATE_NOOP("UiText", "コーデックとスプリッターをインストールしてください。"),  // 114
    QT_TRANSLATE_NOOP("UiText", "適用"),                                                  // 115
    QT_TRANSLATE_NOOP("UiText", "ドライブサポート"),                                      // 116
    QT_TRANSLATE_NOOP("UiText", "SDカードの初期化"),                                      // 117
    QT_TRANSLATE_NOOP("UiText", "パスワード設定"),                                        // 118
    QT_TRANSLATE_NOOP("UiText", "新しいパスワード確認:"),                                 // 119
    QT_TRANSLATE_NOOP("UiText", "現在のパスワード:"),                                     // 120
    QT_TRANSLATE_NOOP("UiText", "新しいパスワード:"),                                     // 121
    QT_TRANSLATE_NOOP("UiText", "SDカードの設定"),                                        // 122
    QT_TRANSLATE_NOOP("UiText", "ドライブ選択:"),                                         // 123
    QT_TRANSLATE_NOOP("UiText", "設定"),                                                  // 124
    QT_TRANSLATE_NOOP("UiText", "緊急録画停止"),                                          // 125
    QT_TRANSLATE_NOOP("UiText", "駐車監視衝撃"),                                          // 126
    QT_TRANSLATE_NOOP("UiText", "ファームウェアの更新"),                                  // 127
    QT_TRANSLATE_NOOP("UiText", "バージョン情報"),                                        // 128
    QT_TRANSLATE_NOOP("UiText", "加速度グラフ/マップアイコン表示設定"),                   // 129
    QT_TRANSLATE_NOOP("UiText", "速度超過"),                                              // 130
    QT_TRANSLATE_NOOP("UiText", "ファイル"),                                              // 131
    QT_TRANSLATE_NOOP("UiText", "フォルダー"),                                            // 132
    QT_TRANSLATE_NOOP("UiText", "参照先"),                                                // 133
    QT_TRANSLATE_NOOP("UiText", "SDカード"),                                              // 134
    QT_TRANSLATE_NOOP("UiText", "実行中..."),                                             // 135
    QT_TRANSLATE_NOOP("UiText", "お待ちください..."),                                     // 136
    QT_TRANSLATE_NOOP("UiText", "最小化"),                                                // 137
    QT_TRANSLATE_NOOP("UiText", "マップに戻る"),                                          // 138
    QT_TRANSLATE_NOOP("UiText", "サイズオーバーです。"),                                  // 139
    QT_TRANSLATE_NOOP("UiText", "車両情報"),                                              // 140
    QT_TRANSLATE_NOOP("UiText", "駐車衝撃"),                                              // 141
    QT_TRANSLATE_NOOP("UiText", "ファイル数を減らしてください。"),                        // 142
    QT_TRANSLATE_NOOP("UiText", "オービス"),                                              // 143
    QT_TRANSLATE_NOOP("UiText", "レーダー"),                                              // 144
    QT_TRANSLATE_NOOP("UiText", "速度取締機"),                                            // 145
    QT_TRANSLATE_NOOP("UiText", "レーダー"),                                              // 146
    QT_TRANSLATE_NOOP("UiText", "自動速度取締機"),                                        // 147
    QT_TRANSLATE_NOOP("UiText", "レーダー波警報"),                                        // 148
    QT_TRANSLATE_NOOP("UiText", "駐車タイムラプス"),                                      // 149
    QT_TRANSLATE_NOOP("UiText", "タイムラプス"),                                          // 150
    QT_TRANSLATE_NOOP("UiText", "マップ"),                                                // 151
    QT_TRANSLATE_NOOP("UiText", "表示モード切替"),                                        // 152
    QT_TRANSLATE_NOOP("UiText", "表示位置を戻す"),                                        // 153
    QT_TRANSLATE_NOOP("UiText",
                      "全ての機能を有効にするために、Microsoft(R) DirectX(R) 9.0c "
                      "エンドユーザーランタイムをインストールしてください。"),  // 154
    QT_TRANSLATE_NOOP("UiText", "マップ表示切替"),                              // 155
    QT_TRANSLATE_NOOP("UiText", "上"),                                          // 156
    QT_TRANSLATE_NOOP("UiText", "下"),                                          // 157
    QT_TRANSLATE_NOOP("UiText", "右"),                                          // 158
    QT_TRANSLATE_NOOP("UiText", "左"),                                          // 159
    QT_TRANSLATE_NOOP("UiText", "リセット"),                                    // 160
    QT_TRANSLATE_NOOP("UiText", "録画方式,"),                                   // 161
    QT_TRANSLATE_NOOP("UiText", "2分割"),                                       // 162
    QT_TRANSLATE_NOOP("UiText", "ラウンド"),                                    // 163
    // The program's own texts.
    // The view menu: mark a clip's start.
    QT_TRANSLATE_NOOP("UiText", "クリップの開始点 (I)"),  // 164
    QT_TRANSLATE_NOOP("UiText", "クリップの終了点 (O)"),  // 165
    QT_TRANSLATE_NOOP("UiText", "視点の動きを記録"),      // 166
    QT_TRANSLATE_NOOP("UiText", "クリップを書き出す…"),   // 167
    // The clip dialog's caption.
    QT_TRANSLATE_NOOP("UiText", "クリップの書き出し"),           // 168
    QT_TRANSLATE_NOOP("UiText", "日時・速度・Gを映像に重ねる"),  // 169
    QT_TRANSLATE_NOOP("UiText", "書き出す"),                     // 170
    // Every Cancel button.
    QT_TRANSLATE_NOOP("UiText", "キャンセル"),  // 171
    // Messages the table had no words for.
    QT_TRANSLATE_NOOP("UiText",
                      "全ての機能を有効にするために、OpenGL 3.3 "
                      "に対応したグラフィックドライバーをインストールしてください。"),  // 172
    QT_TRANSLATE_NOOP("UiText", "クリップの書き出しに失敗しました。"),                  // 173
    QT_TRANSLATE_NOOP("UiText", "地図ファイルを読み込めません。"),                      // 174
    // Why a recording cannot be played.
    QT_TRANSLATE_NOOP("UiText", "ファイルを読み込めません。"),          // 175
    QT_TRANSLATE_NOOP("UiText", "ファイルが空です。"),                  // 176
    QT_TRANSLATE_NOOP("UiText", "MP4 / MOV ファイルではありません。"),  // 177
    QT_TRANSLATE_NOOP("UiText",
                      "録画が途中で途切れています（ファイルの終わりがありません）。"),  // 178
    QT_TRANSLATE_NOOP("UiText", "フラグメント形式の MP4 は再生できません。"),           // 179
    QT_TRANSLATE_NOOP("UiText", "映像が含まれていません。"),                            // 180
    QT_TRANSLATE_NOOP("UiText", "ファイルが壊れています。"),                            // 181
    QT_TRANSLATE_NOOP("UiText", "録画時間が短すぎます（1.5 秒未満）。"),                // 182
    QT_TRANSLATE_NOOP("UiText", "この映像の形式には対応していません。"),                // 183
    QT_TRANSLATE_NOOP("UiText", "静止画のファイルです（動画ではありません）。"),        // 184
    QT_TRANSLATE_NOOP("UiText", "映像のデータがファイルに含まれていません。"),          // 185
    // The CSV job's note.
    QT_TRANSLATE_NOOP("UiText", "読み込めない録画（ファイル名のみ出力）: "),  // 186
    // The map.
    QT_TRANSLATE_NOOP("UiText", "オフライン：保存済みの地図を表示しています"),  // 187
    QT_TRANSLATE_NOOP("UiText",
                      "インターネットに接続されていないため、\n地図を表示できません。"),  // 188
    // The settings window.
    QT_TRANSLATE_NOOP("UiText", "表示言語"),  // 189
    QT_TRANSLATE_NOOP("UiText", "自動"),      // 190
    // The language's own name, as the settings window lists it: each translation names itself.
    QT_TRANSLATE_NOOP("UiText", "日本語"),      // 191
    QT_TRANSLATE_NOOP("UiText", "速度の単位"),  // 192
    QT_TRANSLATE_NOOP("UiText", "km/h"),        // 193
    QT_TRANSLATE_NOOP("UiText", "mph"),         // 194
};

// A translation once installed stays, so that views handed out before a change of language
// stay valid; there are only ever as many as the languages the user switched between.
struct Translation {
    // One string per slot, indexed like kTexts; an empty string sends the slot back to the table's
    // text. The list may be shorter than the table, which GetUiText checks.
    std::vector<std::string> texts;
};

// Holds only 0 or 1, since SetUiLanguageColumn stores nothing else; both columns read the same
// stored text.
std::atomic<int> g_column{0};
// Null while the table's own texts are shown; otherwise it points to a Translation owned by Keep's
// list, which never frees it.
std::atomic<const Translation*> g_translation{nullptr};

// Returns the kept copy equal to texts, or keeps a new one. Switching Japanese, English, Japanese,
// English stores the English list once and returns the same pointer the second time, so the list
// grows only with distinct translations.
const Translation* Keep(std::vector<std::string> texts) {
    // Both statics are created on the first call and live until exit, which keeps every returned
    // pointer valid for the rest of the program.
    static std::mutex mutex;
    static std::vector<std::unique_ptr<const Translation>> kept;
    // The mutex serializes concurrent installers, which would otherwise both search and grow kept
    // at once.
    const std::lock_guard lock(mutex);
    for (const auto& t : kept) {
        // Whole lists are compared string by string, so a translation that differs in a single
        // slot is kept as a new entry.
        if (t->texts == texts) {
            return t.get();
        }
    }
    // The new list is moved in, not copied. Its address stays fixed when kept grows, because only
    // the unique_ptrs move, not the Translations.
    kept.push_back(std::make_unique<const Translation>(Translation{std::move(texts)}));
    return kept.back().get();
}

}  // namespace

// Reads the fixed table only and never the installed translation. ui_language.cpp calls it with
// column 0 to get the Japanese source text that keys each translation.
std::string_view GetUiText(int slot, int column) {
    // An out-of-range slot or column, such as slot -1 or column 2, yields an empty view.
    if (column < 0 || column >= kUiTextColumns || slot < 0 || slot >= kUiTextSlots) {
        return {};
    }
    // kTexts holds kUiTextsInUse entries, so a slot from there up to kUiTextSlots is in range but
    // empty. The column is checked but does not select the text: slot 99 gives the same words in
    // column 0 and 1.
    return static_cast<size_t>(slot) < kTexts.size() ? kTexts[static_cast<size_t>(slot)]
                                                     : std::string_view{};
}

// The lookup every reader uses: the current column's table text, replaced by the installed
// translation where that has words for the slot. With English installed and an empty entry at slot
// 113, slot 113 still returns the table's text.
std::string_view GetUiText(int slot) {
    // The column and the translation are read by two separate atomic loads, each once per call.
    const std::string_view table = GetUiText(slot, g_column.load());
    const Translation* t = g_translation.load();
    // Falls back to the table's text in four cases: no translation is installed, the table's slot
    // is empty (so a translation cannot fill a slot the table leaves blank), the list is shorter
    // than the slot, or the translation left this slot empty.
    if (t == nullptr || table.empty() || static_cast<size_t>(slot) >= t->texts.size() ||
        t->texts[static_cast<size_t>(slot)].empty()) {
        return table;
    }
    // The view points into a kept Translation that lives until exit, so a caller may hold it
    // across a later change of language.
    return t->texts[static_cast<size_t>(slot)];
}

void SetUiTextTranslation(std::vector<std::string> texts) {
    // An empty vector uninstalls, sending every lookup back to the table. Any other vector is
    // deduplicated by Keep, and the atomic store makes it visible to lookups on other threads.
    g_translation.store(texts.empty() ? nullptr : Keep(std::move(texts)));
}

bool UiTextTranslated() {
    // True whenever any list is installed, even one whose strings are all empty and so change no
    // text.
    return g_translation.load() != nullptr;
}

int LanguageColumnForLanguageId(int languageId) {
    // Only the id 1033, which LanguageIdFromLocaleName gives for US English, selects column 1;
    // every other id gives column 0.
    return languageId == 1033 ? 1 : 0;
}

int LanguageIdFromLocaleName(std::string_view localeName) {
    // "en_US", "en_US.UTF-8", "en_US@euro" are US English; "en", "en_GB" or "C" are not.
    const std::string_view prefix = "en_US";
    // Position 0 is always valid for substr, so a name shorter than five characters, such as "C"
    // or "en", just compares unequal and gives 0.
    if (localeName.substr(0, prefix.size()) != prefix) {
        return 0;
    }
    const std::string_view rest = localeName.substr(prefix.size());
    // "en_US" leaves an empty rest and gives 1033, and "en_US.UTF-8" and "en_US@euro" start the
    // rest with '.' or '@' and also give 1033. "en_USA" starts it with 'A' and gives 0.
    return rest.empty() || rest.front() == '.' || rest.front() == '@' ? 1033 : 0;
}

void SetUiLanguageColumn(int column) {
    // Any value other than 1 is stored as 0, so SetUiLanguageColumn(2) or SetUiLanguageColumn(-1)
    // chooses column 0.
    g_column.store(column == 1 ? 1 : 0);
}

int UiLanguageColumn() {
    return g_column.load();
}

std::array<std::string_view, 2> UiFontFaces() {
    // The first face comes through GetUiText(ui::kFaceName), so an installed translation can
    // change it; the second face is fixed.
    return {GetUiText(ui::kFaceName), "Noto Sans CJK JP"};
}

}  // namespace tavrilo
