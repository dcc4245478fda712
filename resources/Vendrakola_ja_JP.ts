<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AElemsConds</name>
    <message>
        <source>Analyze Elems Conditions</source>
        <translation>元素解析の条件</translation>
    </message>
    <message>
        <source>BG Values : </source>
        <translation>BG値 : </translation>
    </message>
    <message>
        <source>dmut</source>
        <translation>dmut</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>dmut-Ratio</source>
        <translation>dmut比</translation>
    </message>
    <message>
        <source>dE</source>
        <translation>dE</translation>
    </message>
    <message>
        <source>ROI</source>
        <translation>ROI</translation>
    </message>
    <message>
        <source>-1</source>
        <translation>-1</translation>
    </message>
    <message>
        <source>NROI</source>
        <translation>NROI</translation>
    </message>
    <message>
        <source>BG dmut</source>
        <translation>背景 dmut</translation>
    </message>
    <message>
        <source>BG dmut-Ratio</source>
        <translation>背景 dmut-Ratio</translation>
    </message>
    <message>
        <source>BG dE</source>
        <translation>背景 dE</translation>
    </message>
    <message>
        <source>BG ROI</source>
        <translation>背景 ROI</translation>
    </message>
    <message>
        <source>BG NROI</source>
        <translation>背景 NROI</translation>
    </message>
</context>
<context>
    <name>AnalyzeCond</name>
    <message>
        <source>the area %1 has no pixel on the images</source>
        <translation>範囲 %1 には画像上の画素がありません</translation>
    </message>
    <message>
        <source>no window of the area %1 has its centre in the images (A. Step %2 x %3; at most %4 x %5 fits)</source>
        <translation>範囲 %1 には中心が画像内にある窓がありません (解析幅 %2 x %3、収まるのは最大 %4 x %5)</translation>
    </message>
</context>
<context>
    <name>Analyzer</name>
    <message>
        <source>Analyzer</source>
        <translation>解析パネル</translation>
    </message>
    <message>
        <source>Analyzing Spectrum</source>
        <translation>解析中のスペクトル</translation>
    </message>
    <message>
        <source>2D Analysis</source>
        <translation>2次元解析</translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation>解析</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
    <message>
        <source>Disp. on Time</source>
        <translation>逐次表示</translation>
    </message>
    <message>
        <source>Save Cond.</source>
        <translation>条件保存</translation>
    </message>
    <message>
        <source>Exec. Gen dEge Map</source>
        <translation>dEdgeマップ作成</translation>
    </message>
    <message>
        <source>Show dEge Map</source>
        <translation>dEdgeマップ表示</translation>
    </message>
    <message>
        <source>    dEdge at Cursor</source>
        <translation>    カーソル位置のdEdge</translation>
    </message>
    <message>
        <source>0.0</source>
        <translation>0.0</translation>
    </message>
    <message>
        <source>[eV]</source>
        <translation>[eV]</translation>
    </message>
    <message>
        <source>Mid Point</source>
        <translation>中点</translation>
    </message>
    <message>
        <source>Mid Ratio (a)</source>
        <translation>中点比 (a)</translation>
    </message>
    <message>
        <source>0.5</source>
        <translation>0.5</translation>
    </message>
    <message>
        <source>(Mid = ( Post - Pre ) * a + Pre</source>
        <translation>(中点 = ( 吸収端後 - 吸収端前 ) * a + 吸収端前</translation>
    </message>
    <message>
        <source>Comp. with</source>
        <translation>比較</translation>
    </message>
    <message>
        <source>Comp. Target</source>
        <translation>比較対象</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Step at</source>
        <translation>ステップ位置</translation>
    </message>
    <message>
        <source>9000</source>
        <translation>9000</translation>
    </message>
    <message>
        <source>(Step Gen Params: </source>
        <translation>(ステップ生成条件: </translation>
    </message>
    <message>
        <source>SW</source>
        <translation>幅</translation>
    </message>
    <message>
        <source>300</source>
        <translation>300</translation>
    </message>
    <message>
        <source>dE</source>
        <translation>dE</translation>
    </message>
    <message>
        <source>0.01</source>
        <translation>0.01</translation>
    </message>
    <message>
        <source>[eV] )</source>
        <translation>[eV] )</translation>
    </message>
    <message>
        <source>Seek Min. Params:</source>
        <translation>最小値探索条件:</translation>
    </message>
    <message>
        <source>Comp. Range</source>
        <translation>比較範囲</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>Init. Step</source>
        <translation>初期刻み</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Min. Step</source>
        <translation>最小刻み</translation>
    </message>
    <message>
        <source>0.1</source>
        <translation>0.1</translation>
    </message>
    <message>
        <source>Exec. LCF / MLCF Analysis</source>
        <translation>LCF / MLCF解析</translation>
    </message>
    <message>
        <source>Show Zansa Map</source>
        <translation>残差マップ表示</translation>
    </message>
    <message>
        <source>(</source>
        <translation>(</translation>
    </message>
    <message>
        <source>as Old</source>
        <translation>旧方式</translation>
    </message>
    <message>
        <source>)</source>
        <translation>)</translation>
    </message>
    <message>
        <source>MLCF</source>
        <translation>MLCF</translation>
    </message>
    <message>
        <source>Zansa at Cursor</source>
        <translation>カーソル位置の残差</translation>
    </message>
    <message>
        <source>Fitting Range: </source>
        <translation>フィット範囲: </translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>30000</source>
        <translation>30000</translation>
    </message>
    <message>
        <source>Reference Spectra</source>
        <translation>参照スペクトル</translation>
    </message>
    <message>
        <source>Add Ref</source>
        <translation>参照追加</translation>
    </message>
    <message>
        <source>Show View</source>
        <translation>ビュー表示</translation>
    </message>
    <message>
        <source>Image Type:</source>
        <translation>画像の種類:</translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation>比率</translation>
    </message>
    <message>
        <source>Max.</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>1.0</source>
        <translation>1.0</translation>
    </message>
    <message>
        <source>Min.</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Fixed Scale</source>
        <translation>スケール固定</translation>
    </message>
    <message>
        <source>DMut</source>
        <translation>DMut</translation>
    </message>
    <message>
        <source>Upper Limit V.</source>
        <translation>上限値</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>Element Analysis</source>
        <translation>元素解析</translation>
    </message>
    <message>
        <source>    Target Element Names</source>
        <translation>    対象元素名</translation>
    </message>
    <message>
        <source>Sort by A. No.</source>
        <translation>原子番号順</translation>
    </message>
    <message>
        <source>Set STD</source>
        <translation>標準設定</translation>
    </message>
    <message>
        <source>Correlation</source>
        <translation>相関</translation>
    </message>
    <message>
        <source>Cor. Th.</source>
        <translation>相関閾値</translation>
    </message>
    <message>
        <source>0.9</source>
        <translation>0.9</translation>
    </message>
    <message>
        <source>Show Res. Elems A.</source>
        <translation>元素解析結果表示</translation>
    </message>
    <message>
        <source>ReCalc Cor.</source>
        <translation>相関再計算</translation>
    </message>
    <message>
        <source>Show Map of</source>
        <translation>マップ表示:</translation>
    </message>
    <message>
        <source>dMut of The Elem.</source>
        <translation>元素のdMut</translation>
    </message>
    <message>
        <source>N. dMut of The Elem.</source>
        <translation>元素の規格化dMut</translation>
    </message>
    <message>
        <source>Cor. Th</source>
        <translation>相関閾値</translation>
    </message>
    <message>
        <source>Mut+</source>
        <translation>Mut+</translation>
    </message>
    <message>
        <source>Mut-</source>
        <translation>Mut-</translation>
    </message>
    <message>
        <source>ROI</source>
        <translation>ROI</translation>
    </message>
    <message>
        <source>N.ROI</source>
        <translation>規格化ROI</translation>
    </message>
    <message>
        <source>Residual Absorption Analysis</source>
        <translation>残留吸収解析</translation>
    </message>
    <message>
        <source>Res = mut(</source>
        <translation>残留 = mut(</translation>
    </message>
    <message>
        <source>8200</source>
        <translation>8200</translation>
    </message>
    <message>
        <source> [eV])- dmut x</source>
        <translation> [eV])- dmut x</translation>
    </message>
    <message>
        <source>Show dmut</source>
        <translation>dmut表示</translation>
    </message>
    <message>
        <source>Show the Rest</source>
        <translation>残留表示</translation>
    </message>
    <message>
        <source>Show Ratio</source>
        <translation>比率表示</translation>
    </message>
    <message>
        <source>Feature Val. Analysis</source>
        <translation>特徴値解析</translation>
    </message>
    <message>
        <source>T.Mervik.F.V</source>
        <translation>T.Mervik.F.V</translation>
    </message>
    <message>
        <source>Step[eV]</source>
        <translation>刻み[eV]</translation>
    </message>
    <message>
        <source>Elim Reg[eV].</source>
        <translation>除外幅[eV]</translation>
    </message>
    <message>
        <source>dM</source>
        <translation>dM</translation>
    </message>
    <message>
        <source>dE12</source>
        <translation>dE12</translation>
    </message>
    <message>
        <source>E2-E1</source>
        <translation>E2-E1</translation>
    </message>
    <message>
        <source>Show FV Map</source>
        <translation>特徴値マップ表示</translation>
    </message>
    <message>
        <source>Sum Up</source>
        <translation>積算</translation>
    </message>
    <message>
        <source>Process Maps</source>
        <translation>マップ処理</translation>
    </message>
    <message>
        <source>Sub.</source>
        <translation>差</translation>
    </message>
    <message>
        <source>Div.</source>
        <translation>商</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>マスク</translation>
    </message>
    <message>
        <source>Process</source>
        <translation>処理</translation>
    </message>
    <message>
        <source>Select Map 1</source>
        <translation>マップ1選択</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>取り込み</translation>
    </message>
    <message>
        <source>Select Map 2</source>
        <translation>マップ2選択</translation>
    </message>
    <message>
        <source>Map1</source>
        <translation>マップ1</translation>
    </message>
    <message>
        <source>Map2</source>
        <translation>マップ2</translation>
    </message>
    <message>
        <source>Processed</source>
        <translation>処理結果</translation>
    </message>
    <message>
        <source>Show Analyzer2</source>
        <translation>解析パネル2表示</translation>
    </message>
    <message>
        <source>Select Ref%1</source>
        <translation>参照%1選択</translation>
    </message>
    <message>
        <source>%1 is not K, L1, L2 or L3: the K edge is used</source>
        <translation>%1 は K, L1, L2, L3 のいずれでもないため K 吸収端を使います</translation>
    </message>
    <message>
        <source>no energy for this edge in the edge table</source>
        <translation>吸収端の表にこの吸収端のエネルギーがありません</translation>
    </message>
    <message>
        <source>Element rows without their edge energy: %1</source>
        <translation>吸収端のエネルギーが得られない元素の行: %1</translation>
    </message>
    <message>
        <source>Step spectrum for dEdge not made: %1; the comparison spectrum stays as it was</source>
        <translation>dEdge のステップスペクトルを作りませんでした: %1。比較スペクトルはそのままです</translation>
    </message>
    <message>
        <source>the step spectrum</source>
        <translation>ステップスペクトル</translation>
    </message>
    <message>
        <source>%1 is %2 with %3 %4; %5 would have more than %6 points</source>
        <translation>「%1」が %2 で「%3」が %4 のため、%5は %6 点を超えます</translation>
    </message>
    <message>
        <source>%1 is %2 with %3 %4; %5 would lose it in rounding</source>
        <translation>「%1」が %2 で「%3」が %4 のため、%5では丸めで刻みが失われます</translation>
    </message>
    <message>
        <source>Element rows not made: %1 rows named, more than %2; the rows stay as they were</source>
        <translation>元素の行を作りませんでした: 指定された %1 行は上限の %2 行を超えます; 行はそのままです</translation>
    </message>
    <message>
        <source>Ref%1</source>
        <translation>参照%1</translation>
    </message>
    <message>
        <source>the previous reference stays in use</source>
        <translation>以前の参照を使い続けます</translation>
    </message>
    <message>
        <source>Comparison spectrum for dEdge</source>
        <translation>dEdge の比較スペクトル</translation>
    </message>
    <message>
        <source>the previous comparison spectrum stays in use</source>
        <translation>以前の比較スペクトルを使い続けます</translation>
    </message>
    <message>
        <source>%1 not captured: %2</source>
        <translation>%1 を取り込みませんでした: %2</translation>
    </message>
    <message>
        <source>%1 not captured: %2; the slot is emptied</source>
        <translation>%1 を取り込みませんでした: %2。スロットは空になりました</translation>
    </message>
    <message>
        <source>Maps not processed: %1</source>
        <translation>マップを処理しませんでした: %1</translation>
    </message>
    <message>
        <source>Maps not processed: %1; the processed map is emptied</source>
        <translation>マップを処理しませんでした: %1。処理済みマップは空になりました</translation>
    </message>
    <message>
        <source>a fraction of the edge jump is from 0 to 1</source>
        <translation>吸収端の跳びに対する割合は 0 から 1 の値です</translation>
    </message>
    <message>
        <source>dEdge mid point</source>
        <translation>dEdge 中点</translation>
    </message>
    <message>
        <source>RA factor</source>
        <translation>RA 係数</translation>
    </message>
    <message>
        <source>LCF range start</source>
        <translation>LCF 範囲の始め</translation>
    </message>
    <message>
        <source>LCF range end</source>
        <translation>LCF 範囲の終わり</translation>
    </message>
    <message>
        <source>Step SW</source>
        <translation>ステップ幅 SW</translation>
    </message>
    <message>
        <source>Step dE</source>
        <translation>ステップ dE</translation>
    </message>
    <message>
        <source>FV Step</source>
        <translation>FV ステップ</translation>
    </message>
    <message>
        <source>FV Elim Reg</source>
        <translation>FV 除外域</translation>
    </message>
    <message>
        <source>DMut Max.</source>
        <translation>DMut 最大</translation>
    </message>
    <message>
        <source>DMut Min.</source>
        <translation>DMut 最小</translation>
    </message>
    <message>
        <source>Ratio Max.</source>
        <translation>Ratio 最大</translation>
    </message>
    <message>
        <source>Ratio Min.</source>
        <translation>Ratio 最小</translation>
    </message>
    <message>
        <source>RA energy</source>
        <translation>RA エネルギー</translation>
    </message>
    <message>
        <source>Maps not processed: no I1 image</source>
        <translation>マップを処理しませんでした: I1 画像がありません</translation>
    </message>
    <message>
        <source>“%1” (%2)</source>
        <translation>「%1」 (%2)</translation>
    </message>
    <message>
        <source>“%1” of LCF row %2</source>
        <translation>LCF 行 %2 の「%1」</translation>
    </message>
    <message>
        <source> or </source>
        <translation> または </translation>
    </message>
</context>
<context>
    <name>Analyzer2</name>
    <message>
        <source>Dark Check</source>
        <translation>ダークチェック</translation>
    </message>
    <message>
        <source>Use Err Points Mask</source>
        <translation>不良画素マスクを使用</translation>
    </message>
    <message>
        <source>Analyzer2</source>
        <translation>解析パネル2</translation>
    </message>
    <message>
        <source>Collect Q Info</source>
        <translation>Q情報を収集</translation>
    </message>
    <message>
        <source>Th</source>
        <translation>閾値</translation>
    </message>
    <message>
        <source>Histg. Max.</source>
        <translation>ヒストグラム上限</translation>
    </message>
    <message>
        <source>Bins</source>
        <translation>分割数</translation>
    </message>
    <message>
        <source>Dark check</source>
        <translation>ダークチェック</translation>
    </message>
    <message>
        <source>a histogram from 0 needs an upper end above 0</source>
        <translation>0 から始まるヒストグラムには 0 より大きい上端が必要です</translation>
    </message>
</context>
<context>
    <name>BatchCtrl</name>
    <message>
        <source>BatchCtrl</source>
        <translation>バッチ制御</translation>
    </message>
    <message>
        <source>Batch Cmds</source>
        <translation>バッチコマンド</translation>
    </message>
    <message>
        <source>Progress Log</source>
        <translation>進行ログ</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>読込</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Clear Log</source>
        <translation>ログをクリア</translation>
    </message>
    <message>
        <source>Exec.</source>
        <translation>実行</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>cannot write the batch file (%1): %2</source>
        <translation>バッチファイルに書き込めません (%1): %2</translation>
    </message>
    <message>
        <source>cannot read the batch file %1</source>
        <translation>バッチファイル %1 を読み込めません</translation>
    </message>
    <message>
        <source>the batch file %1 is too large</source>
        <translation>バッチファイル %1 が大きすぎます</translation>
    </message>
    <message>
        <source>Batch file</source>
        <translation>バッチファイル</translation>
    </message>
    <message>
        <source>lines</source>
        <translation>行</translation>
    </message>
    <message>
        <source>the commands in the window stay</source>
        <translation>ウィンドウのコマンドはそのままです</translation>
    </message>
</context>
<context>
    <name>BatchDispatcher</name>
    <message>
        <source>the script ended inside a :rem_start block</source>
        <translation>スクリプトが :rem_start ブロックの中で終わりました</translation>
    </message>
</context>
<context>
    <name>BatchInterpreter</name>
    <message>
        <source>arguments too long after substitution: %1</source>
        <translation>置換後の引数が長すぎます: %1</translation>
    </message>
    <message>
        <source>line %1 longer than %2 bytes skipped</source>
        <translation>%1 行目は %2 バイトより長いので読み飛ばしました</translation>
    </message>
    <message>
        <source>%1 not run: %2</source>
        <translation>%1 は実行しません: %2</translation>
    </message>
</context>
<context>
    <name>Body</name>
    <message>
        <source>Vendrakola</source>
        <translation>Vendrakola</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>使用</translation>
    </message>
    <message>
        <source>Fluo. Type</source>
        <translation>蛍光法</translation>
    </message>
    <message>
        <source>Dark Data</source>
        <translation>ダーク</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Exp.</source>
        <translation>露光</translation>
    </message>
    <message>
        <source>50</source>
        <translation>50</translation>
    </message>
    <message>
        <source>[ms]</source>
        <translation>[ms]</translation>
    </message>
    <message>
        <source>Total I0 of I1</source>
        <translation>I1用I0総量</translation>
    </message>
    <message>
        <source>New dMut</source>
        <translation>新dMut</translation>
    </message>
    <message>
        <source>BG Data</source>
        <translation>BG</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Total I0 of I0</source>
        <translation>I0用I0総量</translation>
    </message>
    <message>
        <source>Suggest Elm.</source>
        <translation>元素指定</translation>
    </message>
    <message>
        <source>Cu</source>
        <translation>Cu</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>L1</source>
        <translation>L1</translation>
    </message>
    <message>
        <source>L2</source>
        <translation>L2</translation>
    </message>
    <message>
        <source>L3</source>
        <translation>L3</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>[eV]</source>
        <translation>[eV]</translation>
    </message>
    <message>
        <source>dPreE</source>
        <translation>dPreE</translation>
    </message>
    <message>
        <source>-20</source>
        <translation>-20</translation>
    </message>
    <message>
        <source>dPostS</source>
        <translation>dPostS</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>Th. Jmp.</source>
        <translation>跳び閾値</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>sgm.</source>
        <translation>σ</translation>
    </message>
    <message>
        <source>dmut</source>
        <translation>dmut</translation>
    </message>
    <message>
        <source>0.0</source>
        <translation>0.0</translation>
    </message>
    <message>
        <source>sPre</source>
        <translation>σ前</translation>
    </message>
    <message>
        <source>sPost</source>
        <translation>σ後</translation>
    </message>
    <message>
        <source>Img. Select :</source>
        <translation>表示画像 :</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>データ</translation>
    </message>
    <message>
        <source>I0</source>
        <translation>I0</translation>
    </message>
    <message>
        <source>Eng. Shift</source>
        <translation>Eシフト</translation>
    </message>
    <message>
        <source>Res. Analysis</source>
        <translation>解析結果</translation>
    </message>
    <message>
        <source>Show Stats</source>
        <translation>統計</translation>
    </message>
    <message>
        <source>Show Spectrum</source>
        <translation>スペクトル</translation>
    </message>
    <message>
        <source>Show Img. Proc.</source>
        <translation>画像処理</translation>
    </message>
    <message>
        <source>Show Cali. Ctrl.</source>
        <translation>E校正</translation>
    </message>
    <message>
        <source>Show Analyzer</source>
        <translation>解析</translation>
    </message>
    <message>
        <source>Show Analyser2</source>
        <translation>解析2</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Sum R.</source>
        <translation>積算範囲</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>A. Step</source>
        <translation>解析幅</translation>
    </message>
    <message>
        <source>E. Bins</source>
        <translation>Eビン</translation>
    </message>
    <message>
        <source>Img. No.</source>
        <translation>画像番号</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>拡大</translation>
    </message>
    <message>
        <source>Reset Scale</source>
        <translation>全体表示</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Val:</source>
        <translation>値:</translation>
    </message>
    <message>
        <source>(</source>
        <translation>(</translation>
    </message>
    <message>
        <source>)</source>
        <translation>)</translation>
    </message>
    <message>
        <source>Mem.</source>
        <translation>記憶</translation>
    </message>
    <message>
        <source>LBL</source>
        <translation>ラベル</translation>
    </message>
    <message>
        <source>A00</source>
        <translation>A00</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Dark : </source>
        <translation>ダーク : </translation>
    </message>
    <message>
        <source>   dE from Std.: </source>
        <translation>   標準とのdE: </translation>
    </message>
    <message>
        <source>    from Tbl.: </source>
        <translation>    表から: </translation>
    </message>
    <message>
        <source>Q.S. Fitted</source>
        <translation>2次曲面近似</translation>
    </message>
    <message>
        <source>Selected Area</source>
        <translation>選択領域</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>全体</translation>
    </message>
    <message>
        <source>Batch Ctrl.</source>
        <translation>バッチ制御</translation>
    </message>
    <message>
        <source>Chk Vals</source>
        <translation>値確認</translation>
    </message>
    <message>
        <source>Save Img/Data</source>
        <translation>画像/データ保存</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>画像保存</translation>
    </message>
    <message>
        <source>Save Data</source>
        <translation>データ保存</translation>
    </message>
    <message>
        <source>Cfg.</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Save Flat Dark</source>
        <translation>フラット/ダーク保存</translation>
    </message>
    <message>
        <source>Save Proc. Data</source>
        <translation>処理データ保存</translation>
    </message>
    <message>
        <source>Save Each Spectrum</source>
        <translation>各点スペクトル保存</translation>
    </message>
    <message>
        <source>Normalized XAFS</source>
        <translation>規格化XAFS</translation>
    </message>
    <message>
        <source>Raw XAFS</source>
        <translation>生XAFS</translation>
    </message>
    <message>
        <source>Raw</source>
        <translation>生値</translation>
    </message>
    <message>
        <source>DeGlitch</source>
        <translation>グリッチ除去</translation>
    </message>
    <message>
        <source>NES</source>
        <translation>NES</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Deglitch E-Shift Map&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;エネルギーシフトマップのグリッチ除去&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>de Glitch</source>
        <translation>グリッチ除去</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Deglitch Selected Map&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;選択中のマップのグリッチ除去&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>2.0</source>
        <translation>2.0</translation>
    </message>
    <message>
        <source>0.1</source>
        <translation>0.1</translation>
    </message>
    <message>
        <source>Extra</source>
        <translation>その他</translation>
    </message>
    <message>
        <source>Exec F.A.</source>
        <translation>フーリエ解析</translation>
    </message>
    <message>
        <source>Spectrum at the position</source>
        <translation>カーソル位置のスペクトル</translation>
    </message>
    <message>
        <source>I1 Data</source>
        <translation>I1データ</translation>
    </message>
    <message>
        <source>I0 Data</source>
        <translation>I0データ</translation>
    </message>
    <message>
        <source>Image File (*.png *.jpg)</source>
        <translation>画像ファイル (*.png *.jpg)</translation>
    </message>
    <message>
        <source>Any Files (* *.*)</source>
        <translation>すべてのファイル (* *.*)</translation>
    </message>
    <message>
        <source>XAFS Spectra (*.dat)</source>
        <translation>XAFSスペクトル (*.dat)</translation>
    </message>
    <message>
        <source>BG File</source>
        <translation>BGファイル</translation>
    </message>
    <message>
        <source>BG Specturm</source>
        <translation>BGスペクトル</translation>
    </message>
    <message>
        <source>Set All</source>
        <translation>全画像に適用</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Dark check</source>
        <translation>ダークチェック</translation>
    </message>
    <message>
        <source>Tiff File (*.tif)</source>
        <translation>TIFF ファイル (*.tif)</translation>
    </message>
    <message>
        <source>Data File (*.dat)</source>
        <translation>データファイル (*.dat)</translation>
    </message>
    <message>
        <source>Saving spectra to %1</source>
        <translation>スペクトルを %1 に保存中</translation>
    </message>
    <message>
        <source>Fourier check</source>
        <translation>フーリエチェック</translation>
    </message>
    <message>
        <source>Sum up</source>
        <translation>積算</translation>
    </message>
    <message>
        <source>A sum-up is already running</source>
        <translation>積算はすでに実行中です</translation>
    </message>
    <message>
        <source>2-D analysis not started: %1</source>
        <translation>2次元解析を開始できません: %1</translation>
    </message>
    <message>
        <source>no I1 image</source>
        <translation>I1 画像がありません</translation>
    </message>
    <message>
        <source>no analysis is switched on</source>
        <translation>解析が一つも選ばれていません</translation>
    </message>
    <message>
        <source>the edge comparison has no reference spectrum</source>
        <translation>エッジ比較の参照スペクトルがありません</translation>
    </message>
    <message>
        <source>no LCF reference takes part</source>
        <translation>LCF に使う参照スペクトルがありません</translation>
    </message>
    <message>
        <source>Calibration not started: no standard spectrum (Select Std.)</source>
        <translation>校正を開始できません: 標準スペクトルがありません (標準選択)</translation>
    </message>
    <message>
        <source>%1 is %2, below %3 %4; %5 would try no shift</source>
        <translation>「%1」が %2 で「%3」の %4 より小さいため、%5ではどのシフトも試せません</translation>
    </message>
    <message>
        <source>%1 is %2 with %3 %4 down to %5 %6; %7 would try more than %8 shifts</source>
        <translation>「%1」が %2 で「%3」が %4 から「%5」の %6 までのため、%7では %8 を超えるシフトを試すことになります</translation>
    </message>
    <message>
        <source>no folder %1</source>
        <translation>フォルダ %1 がありません</translation>
    </message>
    <message>
        <source>no file in %1</source>
        <translation>%1 にファイルがありません</translation>
    </message>
    <message>
        <source>no file in %1 matches %2</source>
        <translation>%1 に %2 に合うファイルがありません</translation>
    </message>
    <message>
        <source>no file given</source>
        <translation>ファイルが指定されていません</translation>
    </message>
    <message>
        <source>no file %1</source>
        <translation>ファイル %1 がありません</translation>
    </message>
    <message>
        <source>none of its %1 files exists, the first being %2</source>
        <translation>%1 個のファイルがどれもありません (最初は %2)</translation>
    </message>
    <message>
        <source>none of the selected files exists</source>
        <translation>選択したファイルがどれもありません</translation>
    </message>
    <message>
        <source>%1 series left as it was: %2</source>
        <translation>%1 系列はそのままです: %2</translation>
    </message>
    <message>
        <source>2-D analysis not started: a 2-D analysis started by the user is running</source>
        <translation>2次元解析を開始できません: ユーザーが開始した2次元解析が実行中です</translation>
    </message>
    <message>
        <source>Automatic save: the base name %1 is not a plain file name, nothing saved</source>
        <translation>自動保存: ベース名 %1 は単純なファイル名ではないため、何も保存しませんでした</translation>
    </message>
    <message>
        <source>Automatic save: the tag %1 is not a plain file name, saved without it</source>
        <translation>自動保存: タグ %1 は単純なファイル名ではないため、タグなしで保存しました</translation>
    </message>
    <message>
        <source>Automatic save: cannot make the folder %1, nothing saved</source>
        <translation>自動保存: フォルダ %1 を作成できないため、何も保存しませんでした</translation>
    </message>
    <message>
        <source>Calibration not started: a calibration started by the user is running</source>
        <translation>校正を開始できません: ユーザーが開始した校正が実行中です</translation>
    </message>
    <message>
        <source>Could not save (the edge energy, the crystal spacing or a shift gives no Bragg angle): %1</source>
        <translation>保存できませんでした (吸収端エネルギー、結晶の面間隔またはシフトからブラッグ角が求まりません): %1</translation>
    </message>
    <message>
        <source>Could not save (the map is larger than %1 pixels a side): %2</source>
        <translation>保存できませんでした (マップが一辺 %1 ピクセルを超えています): %2</translation>
    </message>
    <message>
        <source>Could not save %1</source>
        <translation>保存できませんでした: %1</translation>
    </message>
    <message>
        <source>not loaded: %1</source>
        <translation>読み込まなかったファイル: %1</translation>
    </message>
    <message>
        <source>%1 files not loaded, the first %2: %3</source>
        <translation>%1 個のファイルを読み込みませんでした。最初の %2 個: %3</translation>
    </message>
    <message>
        <source>no energy in the file name, its place in the series taken: %1</source>
        <translation>ファイル名にエネルギーがないため、系列内の位置をエネルギーとしました: %1</translation>
    </message>
    <message>
        <source>no energy in the names of %1 files, their places in the series taken; the first %2: %3</source>
        <translation>%1 個のファイル名にエネルギーがないため、系列内の位置をエネルギーとしました。最初の %2 個: %3</translation>
    </message>
    <message>
        <source>%1 series: %2</source>
        <translation>%1 系列: %2</translation>
    </message>
    <message>
        <source>it is %1 pixels, the %2 images %3</source>
        <translation>%1 ピクセルですが、%2 画像は %3 です</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>読み込めません</translation>
    </message>
    <message>
        <source>%1 pixels, the %2 images %3</source>
        <translation>%1 ピクセル、%2 画像は %3</translation>
    </message>
    <message>
        <source>%1 pixels, most files of the load %2</source>
        <translation>%1 ピクセル、読み込みの大半のファイルは %2</translation>
    </message>
    <message>
        <source>%1 (%2 eV)</source>
        <translation>%1（%2 eV）</translation>
    </message>
    <message>
        <source>Dark image %1 cleared: %2</source>
        <translation>ダーク画像 %1 を外しました: %2</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>読み込めません</translation>
    </message>
    <message>
        <source>Dark image %1 not loaded: %2; the dark image %3 stays</source>
        <translation>ダーク画像 %1 を読み込みませんでした: %2。ダーク画像 %3 はそのままです</translation>
    </message>
    <message>
        <source>Could not save (there is no energy-shift map): %1</source>
        <translation>保存できませんでした (エネルギーシフトマップがありません): %1</translation>
    </message>
    <message>
        <source>%1 not loaded: the file cannot be opened</source>
        <translation>%1 を読み込めませんでした: ファイルを開けません</translation>
    </message>
    <message>
        <source>%1 not loaded: not a valid energy-shift map file</source>
        <translation>%1 を読み込めませんでした: 有効なエネルギーシフトマップファイルではありません</translation>
    </message>
    <message>
        <source>%1 not loaded: the map is %2 x %3 pixels, the images %4 x %5 (Chk. Size)</source>
        <translation>%1 を読み込めませんでした: マップは %2 x %3 ピクセル、画像は %4 x %5 ピクセルです (サイズ確認)</translation>
    </message>
    <message>
        <source>Could not save (there is no result map): %1</source>
        <translation>保存できませんでした (解析結果のマップがありません): %1</translation>
    </message>
    <message>
        <source>Sum up not made: no range has been added (From, To, then Add)</source>
        <translation>積算しませんでした: 範囲が追加されていません (開始と終了を入れて「追加」)</translation>
    </message>
    <message>
        <source>Dark image %1 not loaded: %2</source>
        <translation>ダーク画像 %1 を読み込みませんでした: %2</translation>
    </message>
    <message>
        <source>the edge comparison</source>
        <translation>エッジ比較</translation>
    </message>
    <message>
        <source>Dark check not made: no I1 image</source>
        <translation>ダークチェックをしませんでした: I1 画像がありません</translation>
    </message>
    <message>
        <source>Dark check not made: %1 histogram bins are more than %2</source>
        <translation>ダークチェックをしませんでした: ヒストグラムのビン数 %1 は上限の %2 を超えます</translation>
    </message>
    <message>
        <source>Dark check: only %1 written; no pixel is above DarkTh %2 in every image</source>
        <translation>ダークチェック: %1 だけを書き込みました; すべての画像で DarkTh %2 を超える画素はありません</translation>
    </message>
    <message>
        <source>no image was read</source>
        <translation>画像を一枚も読み込みませんでした</translation>
    </message>
    <message>
        <source>I0 series cleared: its images are %1 pixels, the I1 images %2</source>
        <translation>I0 系列を外しました: その画像は %1 ピクセルですが、I1 画像は %2 です</translation>
    </message>
    <message>
        <source>by Ratio Max. and Min. in the analysis panel, or analyzer_set_ratio_scale_max and analyzer_set_ratio_scale_min</source>
        <translation>解析パネルの「比率」の最大と最小、またはコマンド analyzer_set_ratio_scale_max と analyzer_set_ratio_scale_min</translation>
    </message>
    <message>
        <source>by DMut Max. and Min. in the analysis panel, or analyzer_set_dMut_scale_max and analyzer_set_dMut_scale_min</source>
        <translation>解析パネルの「DMut」の最大と最小、またはコマンド analyzer_set_dMut_scale_max と analyzer_set_dMut_scale_min</translation>
    </message>
    <message>
        <source>%1 files, the first %2: %3</source>
        <translation>%1 個のファイル (最初の %2 個: %3)</translation>
    </message>
    <message>
        <source>with Cfg. beside Save Data, or saveDataCfg_tiff_scale_min and saveDataCfg_tiff_scale_max</source>
        <translation>「データ保存」の横の「設定」、またはコマンド saveDataCfg_tiff_scale_min と saveDataCfg_tiff_scale_max</translation>
    </message>
    <message>
        <source>the LCF fit is refused: more than %1 references take part, or a DeltaE is not a number</source>
        <translation>LCF フィットを行えません: 参照が %1 個を超えるか、DeltaE が数値ではありません</translation>
    </message>
    <message>
        <source>LCF references that show no edge: %1</source>
        <translation>吸収端の見られない LCF 参照: %1</translation>
    </message>
    <message>
        <source>the comparison spectrum for dEdge shows no edge</source>
        <translation>dEdge の比較スペクトルに吸収端が見られません</translation>
    </message>
    <message>
        <source>no window of the area lies in the images</source>
        <translation>領域のどの窓も画像の中にありません</translation>
    </message>
    <message>
        <source>the LCF fit range %1 to %2 eV holds no point of the spectra</source>
        <translation>LCF のフィット範囲 %1 ～ %2 eV にスペクトルの点がありません</translation>
    </message>
    <message>
        <source>the LCF fit range %1 to %2 eV holds no point within the energy ranges of the references</source>
        <translation>LCF のフィット範囲 %1 ～ %2 eV には、参照のエネルギー範囲内のスペクトルの点がありません</translation>
    </message>
    <message>
        <source>element rows whose pre-edge or post-edge range holds no point of the spectra: %1</source>
        <translation>吸収端前または吸収端後の範囲にスペクトルの点がない元素の行: %1</translation>
    </message>
    <message>
        <source>the feature-value range %1 to %2 eV holds no point of the spectra</source>
        <translation>特徴量の範囲 %1 ～ %2 eV にスペクトルの点がありません</translation>
    </message>
    <message>
        <source>2-D analysis: %1</source>
        <translation>2次元解析: %1</translation>
    </message>
    <message>
        <source>Calibration: the standard %1 shows no edge (edge jump %2)</source>
        <translation>校正: 標準スペクトル %1 に吸収端が見られません (吸収端の跳び %2)</translation>
    </message>
    <message>
        <source>Calibration: no bin of the area lies in the images</source>
        <translation>校正: 領域のどのビンも画像の中にありません</translation>
    </message>
    <message>
        <source>Calibration: %1 of %2 bins showed no edge; they hold no shift</source>
        <translation>校正: %2 個のビンのうち %1 個に吸収端が見られませんでした。これらのビンはシフトを持ちません</translation>
    </message>
    <message>
        <source>%1 loaded with %2 of %3 values missing and %4 not numbers; they read as 0</source>
        <translation>%1 を読み込みました。%3 個の値のうち %2 個が欠け、%4 個が数値ではありません。これらは 0 として読みました</translation>
    </message>
    <message>
        <source>%1 loaded with %2 of %3 values missing; they read as 0</source>
        <translation>%1 を読み込みました。%3 個の値のうち %2 個が欠けています。これらは 0 として読みました</translation>
    </message>
    <message>
        <source>%1 loaded with %2 of %3 values that are not numbers; they read as 0</source>
        <translation>%1 を読み込みました。%3 個の値のうち %2 個が数値ではありません。これらは 0 として読みました</translation>
    </message>
    <message>
        <source>Automatic save: the base name %1 makes file names longer than %2 bytes, nothing saved</source>
        <translation>自動保存: ベース名 %1 ではファイル名が %2 バイトを超えるため、何も保存しませんでした</translation>
    </message>
    <message>
        <source>Automatic save: the tag %1 makes file names longer than %2 bytes, saved without it</source>
        <translation>自動保存: タグ %1 ではファイル名が %2 バイトを超えるため、タグなしで保存しました</translation>
    </message>
    <message>
        <source>%1 is no file name pattern</source>
        <translation>%1 はファイル名のパターンではありません</translation>
    </message>
    <message>
        <source>not enough memory: its images would take %1 MiB, %2 MiB are left</source>
        <translation>メモリが足りません: 画像に %1 MiB が要りますが、残りは %2 MiB です</translation>
    </message>
    <message>
        <source>not enough memory for its maps; the maps of its kinds are emptied</source>
        <translation>マップのためのメモリが足りません。その種類のマップは空になりました</translation>
    </message>
    <message>
        <source>Automatic save: %1; the files not written yet are not saved</source>
        <translation>自動保存: %1。まだ書き込んでいないファイルは保存されません</translation>
    </message>
    <message>
        <source>2-D analysis: not enough memory for the pictures of its maps</source>
        <translation>2次元解析: マップの画像のためのメモリが足りません</translation>
    </message>
    <message>
        <source>Calibration not started: %1</source>
        <translation>校正を開始できません: %1</translation>
    </message>
    <message>
        <source>Calibration not started: not enough memory for its map; the energy-shift map is cleared</source>
        <translation>校正を開始できません: マップのためのメモリが足りません。エネルギーシフトマップは消去されました</translation>
    </message>
    <message>
        <source>%1 not loaded: %2; the map is emptied</source>
        <translation>%1 を読み込みませんでした: %2。マップは空になりました</translation>
    </message>
    <message>
        <source>%1 not loaded: %2</source>
        <translation>%1 を読み込みませんでした: %2</translation>
    </message>
    <message>
        <source>Could not save (%1): %2</source>
        <translation>保存できませんでした (%1): %2</translation>
    </message>
    <message>
        <source>Sum up not made: %1</source>
        <translation>積算しませんでした: %1</translation>
    </message>
    <message>
        <source>Dark check not made: %1; no file written</source>
        <translation>ダークチェックをしませんでした: %1。ファイルは書き込まれていません</translation>
    </message>
    <message>
        <source>%1 more</source>
        <translation>ほか %1 件</translation>
    </message>
    <message>
        <source>no element row %1: there are none</source>
        <translation>元素の行 %1 はありません: 行が一つもありません</translation>
    </message>
    <message>
        <source>no element row %1 among %2</source>
        <translation>元素の行 %2 の中に %1 はありません</translation>
    </message>
    <message>
        <source>%1: %2 written in %3</source>
        <translation>%1: %2 を %3 に書き込みました</translation>
    </message>
    <message>
        <source>Could not save the LCF reference maps (no reference that takes part has a map): %1</source>
        <translation>LCF 参照のマップを保存できませんでした (使われる参照にマップがありません): %1</translation>
    </message>
    <message>
        <source>FV pictures</source>
        <translation>FV 図</translation>
    </message>
    <message>
        <source>Bad-pixel mask</source>
        <translation>不良画素マスク</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>標準スペクトル</translation>
    </message>
    <message>
        <source>the previous standard stays in use</source>
        <translation>以前の標準スペクトルを使い続けます</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>map values</source>
        <translation>マップの値</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>バックグラウンド</translation>
    </message>
    <message>
        <source>the previous background stays in use</source>
        <translation>以前のバックグラウンドを使い続けます</translation>
    </message>
    <message>
        <source>Total I0 of %1</source>
        <translation>%1 の全 I0</translation>
    </message>
    <message>
        <source>the previous totals stay in use</source>
        <translation>以前の全 I0 を使い続けます</translation>
    </message>
    <message>
        <source>the total I0 of I1 lists %1 I0 values for %2 images; the images past them take an I0 of 0</source>
        <translation>I1 の全 I0 には画像 %2 枚に対して I0 の値が %1 個しかありません。それより後の画像の I0 は 0 になります</translation>
    </message>
    <message>
        <source>Total I0 of I1 lists %1 I0 values for %2 images; the images past them take an I0 of 0</source>
        <translation>I1 の全 I0 には画像 %2 枚に対して I0 の値が %1 個しかありません。それより後の画像の I0 は 0 になります</translation>
    </message>
    <message>
        <source>%1 different name filters, more than the %2 a load takes</source>
        <translation>異なる名前フィルタが %1 個あり、一度の読み込みで使える %2 個を超えています</translation>
    </message>
    <message>
        <source>more work than a load may spend in matching the names in %1 against %2</source>
        <translation>一度の読み込みで使える以上の処理が必要です: %1 の名前と %2 との照合</translation>
    </message>
    <message>
        <source>E. Bins: %1 frames per energy point are more than the %2 I1 images loaded; E. Bins stays %3</source>
        <translation>E. Bins: エネルギー点あたり %1 フレームは、読み込まれた I1 画像 %2 枚より多いです。E. Bins は %3 のままです</translation>
    </message>
    <message>
        <source>E. Bins: %1 frames per energy point are more than %2; E. Bins stays %3</source>
        <translation>E. Bins: エネルギー点あたり %1 フレームは %2 より多いです。E. Bins は %3 のままです</translation>
    </message>
    <message>
        <source>Area %1 reaches past the image: held to %2</source>
        <translation>範囲 %1 は画像の外にはみ出しています: %2 に収めました</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%2 の %1</translation>
    </message>
    <message>
        <source>Could not save with the fixed scale %1 to %2, which is empty, reversed or not a number and is set %3: %4</source>
        <translation>固定スケール %1 〜 %2 が空か逆順か数値ではないため保存できませんでした (設定: %3): %4</translation>
    </message>
    <message>
        <source>Saved with %1 of %2 values clipped to the fixed scale %3 to %4, which is set %5: %6</source>
        <translation>%2 個の値のうち %1 個を固定スケール %3 〜 %4 の端の値にして保存しました (設定: %5): %6</translation>
    </message>
    <message>
        <source>Could not save %1 files (%2): %3</source>
        <translation>%1 個のファイルを保存できませんでした (%2): %3</translation>
    </message>
    <message>
        <source>%1: %2 of %3 frames present</source>
        <translation>%1: %3 フレーム中 %2 フレームのみ存在します</translation>
    </message>
    <message>
        <source>Bad-pixel list %1: %2</source>
        <translation>不良画素リスト %1: %2</translation>
    </message>
    <message>
        <source>an edge energy is above 0 eV</source>
        <translation>吸収端エネルギーは 0 eV より大きい値です</translation>
    </message>
    <message>
        <source>Edge eV</source>
        <translation>吸収端 eV</translation>
    </message>
    <message>
        <source>de Glitch factor</source>
        <translation>グリッチ除去の係数</translation>
    </message>
    <message>
        <source>de Glitch ratio</source>
        <translation>グリッチ除去の比</translation>
    </message>
    <message>
        <source>Edge</source>
        <translation>吸収端</translation>
    </message>
    <message>
        <source>no edge has that number (%1)</source>
        <translation>その番号の吸収端はありません (%1)</translation>
    </message>
    <message>
        <source>%1: Area %2 reaches past the map: held to %3</source>
        <translation>%1: 範囲 %2 はマップの外にはみ出しています: %3 に収めました</translation>
    </message>
    <message>
        <source>Dark check not made: %1 is no count of histogram bins of at least 1</source>
        <translation>ダークチェックを行いませんでした: %1 は 1 以上のヒストグラムのビン数ではありません</translation>
    </message>
    <message>
        <source>no LCF reference row %1: the rows are 0 to %2</source>
        <translation>LCF 参照の行 %1 はありません: 行は 0 から %2 です</translation>
    </message>
    <message>
        <source>Sum up not made: no range holds an image (%1; %2)</source>
        <translation>積算しませんでした: 画像を含む範囲がありません (%1; %2)</translation>
    </message>
    <message>
        <source>Sum up: ranges that hold no image left out: %1; %2</source>
        <translation>積算: 画像を含まない範囲を除きました: %1; %2</translation>
    </message>
    <message>
        <source>the I1 images are 0 to %1</source>
        <translation>I1 画像は 0 から %1 です</translation>
    </message>
    <message>
        <source>Sum R. width</source>
        <translation>Sum R. 幅</translation>
    </message>
    <message>
        <source>Sum R. height</source>
        <translation>Sum R. 高さ</translation>
    </message>
    <message>
        <source>A. Step width</source>
        <translation>A. Step 幅</translation>
    </message>
    <message>
        <source>A. Step height</source>
        <translation>A. Step 高さ</translation>
    </message>
    <message>
        <source>Dark Exp.</source>
        <translation>ダーク露光</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>フォルダ %1 を作成できません</translation>
    </message>
    <message>
        <source>argument %1 (%2) is %3</source>
        <translation>引数 %1 (%2): %3</translation>
    </message>
    <message>
        <source>%1 is no choice: the choices are 0 to %2</source>
        <translation>%1 は選択肢ではありません: 選択肢は 0 から %2 です</translation>
    </message>
    <message>
        <source>no image to show has the number %1 (%2)</source>
        <translation>番号 %1 の表示画像はありません (%2)</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>a range of no width</source>
        <translation>幅のない範囲</translation>
    </message>
    <message>
        <source>range %1 to %2 not taken: %3; the range stays %4 to %5</source>
        <translation>範囲 %1 〜 %2 は採用されません: %3; 範囲は %4 〜 %5 のままです</translation>
    </message>
    <message>
        <source>none selected</source>
        <translation>選択なし</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>範囲</translation>
    </message>
    <message>
        <source>%1 is %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Fourier check not made: %1</source>
        <translation>フーリエチェックを行いませんでした: %1</translation>
    </message>
    <message>
        <source>no area is selected</source>
        <translation>範囲が選択されていません</translation>
    </message>
    <message>
        <source>the area %1 holds no pixel of the images</source>
        <translation>範囲 %1 には画像の画素がありません</translation>
    </message>
    <message>
        <source>%1 dark area not set: %2; the dark area in use stays</source>
        <translation>%1 のダーク領域を設定しませんでした: %2; 使用中のダーク領域のままです</translation>
    </message>
    <message>
        <source>Dark check not made: no file written</source>
        <translation>ダークチェックを行いませんでした: ファイルは書き込まれていません</translation>
    </message>
    <message>
        <source>Spectrum not sent: %1</source>
        <translation>スペクトルを送信しませんでした: %1</translation>
    </message>
    <message>
        <source>more time than a load may spend in looking at the entries of %1</source>
        <translation>一度の読み込みで使える以上の時間が必要です: %1 の項目の確認</translation>
    </message>
    <message>
        <source>more time than a load may spend in looking for one of its %1 files that exists, the first being %2</source>
        <translation>一度の読み込みで使える以上の時間が必要です: %1 個のファイル (最初は %2) から存在するものを探す処理</translation>
    </message>
    <message>
        <source>too far from the image</source>
        <translation>画像から遠すぎます</translation>
    </message>
    <message>
        <source>no file name in &quot;%1&quot;: nothing saved</source>
        <translation>&quot;%1&quot; にファイル名がありません: 何も保存しませんでした</translation>
    </message>
    <message>
        <source>too far from the image to put the cursor there</source>
        <translation>画像から遠すぎてカーソルを置けません</translation>
    </message>
    <message>
        <source>Automatic save: no base name or tag to name the files, nothing saved</source>
        <translation>自動保存: ファイル名にするベース名もタグもないため、何も保存しませんでした</translation>
    </message>
    <message>
        <source>Bad-pixel list %1: lines with items that are not whole numbers, left out: %2</source>
        <translation>不良画素リスト %1: 整数でない項目を含む行 (読み飛ばしました): %2</translation>
    </message>
    <message>
        <source>Calibration: the energy-shift map was cleared or replaced during the run; its shifts are not kept</source>
        <translation>校正: 実行中にエネルギーシフトマップが消去または置き換えられたため、その実行のシフトは保持しません</translation>
    </message>
    <message>
        <source>no pixel of it lies on the images</source>
        <translation>画像上の画素がありません</translation>
    </message>
    <message>
        <source>more time than a load may spend in looking at its %1 files, the first being %2</source>
        <translation>一度の読み込みで使える以上の時間が必要です: %1 個のファイル (最初は %2) の確認</translation>
    </message>
    <message>
        <source>No quadratic surface fits the energy-shift map (its shifts lie on fewer than three rows or columns, or the fit is singular): the map&apos;s own shifts are used</source>
        <translation>エネルギーシフトマップに二次曲面を当てはめられません (シフトが 3 行または 3 列未満にしかないか、当てはめが特異です): マップ自体のシフトを使います</translation>
    </message>
    <message>
        <source>the spectrum for the cursor and the settings in force is made when the running 2-D analysis ends</source>
        <translation>カーソル位置と現在の設定のスペクトルは実行中の 2-D 解析の終了後に作られます</translation>
    </message>
    <message>
        <source>not on the images (%1 x %2)</source>
        <translation>画像の上にありません (%1 x %2)</translation>
    </message>
    <message>
        <source>the number &quot;%1&quot; is not a plain file name: nothing saved</source>
        <translation>番号 &quot;%1&quot; はそのままファイル名に使えるものではありません: 何も保存していません</translation>
    </message>
    <message>
        <source>Could not save (there is no result map; select %1): %2</source>
        <translation>保存できませんでした (解析結果のマップがありません。%1 を選んでください): %2</translation>
    </message>
    <message>
        <source>Saved %1 of %2 windows with values; the other %3 hold none (not computed, no result, or off the images) and are written as 0: %4</source>
        <translation>保存しました: 値があるのは %2 個のウィンドウのうち %1 個です。残りの %3 個は値がなく (未計算、結果なし、または画像の外)、0 として書き込まれています: %4</translation>
    </message>
    <message>
        <source>energies not ascending in load order, spectra take the images in ascending energy: %1</source>
        <translation>読み込み順でエネルギーが昇順になっていません。スペクトルは画像をエネルギーの昇順に使います: %1</translation>
    </message>
    <message>
        <source>energies not ascending in load order at %1 images, spectra take the images in ascending energy; the first %2: %3</source>
        <translation>%1 個の画像で読み込み順のエネルギーが昇順になっていません。スペクトルは画像をエネルギーの昇順に使います。最初の %2 個: %3</translation>
    </message>
    <message>
        <source>%1 (%2 eV after %3 eV)</source>
        <translation>%1 (%3 eV の次に %2 eV)</translation>
    </message>
</context>
<context>
    <name>CalibCtrl</name>
    <message>
        <source>Simple</source>
        <translation>単純</translation>
    </message>
    <message>
        <source>Victreen</source>
        <translation>Victoreen</translation>
    </message>
    <message>
        <source>Target :</source>
        <translation>対象 :</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>エネルギー校正</translation>
    </message>
    <message>
        <source>Exec Calib.</source>
        <translation>校正実行</translation>
    </message>
    <message>
        <source>Clear Map</source>
        <translation>マップ消去</translation>
    </message>
    <message>
        <source>Calib. Conditions</source>
        <translation>校正条件</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Calibrate by checking the difference of dMidx, which is a point defined as a cross point of a spectrum and mean value of pre- and post-edge lines.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;dMidx（スペクトルと、吸収端前後の直線の平均値との交点）の差を調べて校正します。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>dMidx</source>
        <translation>dMidx</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Calibrate by checking normalized inner products of the spectrum at the point and the standard spectrum. &lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;その点のスペクトルと標準スペクトルの規格化した内積を調べて校正します。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>inner P.</source>
        <translation>内積</translation>
    </message>
    <message>
        <source>Initial E-range</source>
        <translation>初期エネルギー範囲</translation>
    </message>
    <message>
        <source>E-step</source>
        <translation>エネルギー刻み</translation>
    </message>
    <message>
        <source>Min. E-step</source>
        <translation>最小刻み</translation>
    </message>
    <message>
        <source>[eV]</source>
        <translation>[eV]</translation>
    </message>
    <message>
        <source>Std. :</source>
        <translation>標準 :</translation>
    </message>
    <message>
        <source>Statistic &amp; Properties</source>
        <translation>統計と属性</translation>
    </message>
    <message>
        <source>Delta Energy DMin.</source>
        <translation>エネルギーシフト 最小</translation>
    </message>
    <message>
        <source>Max.</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Avr.</source>
        <translation>平均</translation>
    </message>
    <message>
        <source>sigma</source>
        <translation>標準偏差</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>幅</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高さ</translation>
    </message>
    <message>
        <source>X Offset</source>
        <translation>X オフセット</translation>
    </message>
    <message>
        <source>Y Offset</source>
        <translation>Y オフセット</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>読込</translation>
    </message>
    <message>
        <source>Chk. Size</source>
        <translation>サイズ確認</translation>
    </message>
    <message>
        <source>Select Std.</source>
        <translation>標準選択</translation>
    </message>
    <message>
        <source>Edge eV</source>
        <translation>吸収端 eV</translation>
    </message>
    <message>
        <source>an edge energy is above 0 eV</source>
        <translation>吸収端エネルギーは 0 eV より大きい値です</translation>
    </message>
</context>
<context>
    <name>ChosenFile</name>
    <message>
        <source>cannot read %1</source>
        <translation>%1 を読めません</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 は空です</translation>
    </message>
    <message>
        <source>%1 is not a text file</source>
        <translation>%1 はテキストファイルではありません</translation>
    </message>
    <message>
        <source>no %2 read from %1</source>
        <translation>%1 から%2を読めませんでした</translation>
    </message>
    <message>
        <source>%1 not taken: %2</source>
        <translation>%1を使えません: %2</translation>
    </message>
    <message>
        <source>%1 not taken: %2; %3</source>
        <translation>%1を使えません: %2。%3</translation>
    </message>
    <message>
        <source>no %2 read from %1: its line %3 is longer than %4 bytes</source>
        <translation>%1 から%2を読めませんでした: %3 行目が %4 バイトより長いです</translation>
    </message>
    <message>
        <source>line %1 is longer than %2 bytes: it and the lines after it are not read</source>
        <translation>%1 行目が %2 バイトより長いため、その行以降は読んでいません</translation>
    </message>
</context>
<context>
    <name>Config</name>
    <message>
        <source>%1 INCLUDE lines</source>
        <translation>INCLUDE 行 %1 行</translation>
    </message>
    <message>
        <source>%1 key lines</source>
        <translation>キー行 %1 行</translation>
    </message>
    <message>
        <source>%1 bytes read</source>
        <translation>読み込み %1 バイト</translation>
    </message>
    <message>
        <source>Configuration read in part: its reading stopped at its bound of %1, in %2; no line after that point was read, in that file or in those that INCLUDE it</source>
        <translation>設定ファイルは一部だけ読み込まれました: %2 の読み込み中に上限 (%1) に達して止まりました。そこから後の行は、そのファイルのものも、それを INCLUDE するファイルのものも読み込まれていません</translation>
    </message>
    <message>
        <source>%1 ms spent looking up the names of files to read (waits for a busy processor not counted)</source>
        <translation>読み込むファイルの名前の検索に費やした %1 ms (混み合ったプロセッサを待つ時間は数えない)</translation>
    </message>
</context>
<context>
    <name>ConnectStat</name>
    <message>
        <source>Disconnected</source>
        <translation>未接続</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>接続中</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>接続済み</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>切断</translation>
    </message>
</context>
<context>
    <name>EOFSetup</name>
    <message>
        <source>%1: energy pattern</source>
        <translation>%1: エネルギーのパターン</translation>
    </message>
    <message>
        <source>the pattern %1 stays in use</source>
        <translation>パターン %1 を使い続けます</translation>
    </message>
    <message>
        <source>%1: energy reference</source>
        <translation>%1: エネルギー参照ファイル</translation>
    </message>
    <message>
        <source>angles</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>the previous reference stays in use</source>
        <translation>以前の参照ファイルを使い続けます</translation>
    </message>
    <message>
        <source>no energy reference read: image i of the series takes 8000 + i eV</source>
        <translation>エネルギー参照ファイルが読み込まれていません: 系列の i 番目の画像は 8000 + i eV になります</translation>
    </message>
    <message>
        <source>the energy reference lists %1 energies for %2 images</source>
        <translation>エネルギー参照ファイルには画像 %2 枚に対してエネルギーが %1 個しかありません</translation>
    </message>
    <message>
        <source>%1: energy reference %2: %3</source>
        <translation>%1: エネルギー参照ファイル %2: %3</translation>
    </message>
    <message>
        <source>Factor</source>
        <translation>係数</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Delta</source>
        <translation>刻み</translation>
    </message>
    <message>
        <source>End</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>分割数</translation>
    </message>
    <message>
        <source>Sel. Unit</source>
        <translation>単位</translation>
    </message>
    <message>
        <source>a factor must be above 0</source>
        <translation>係数は 0 より大きい値です</translation>
    </message>
    <message>
        <source>a step of 0 gives every image one energy</source>
        <translation>刻み 0 ではすべての画像が同じエネルギーになります</translation>
    </message>
    <message>
        <source>at Start: a range of no width gives every image one energy</source>
        <translation>開始と同じです: 幅のない範囲ではすべての画像が同じエネルギーになります</translation>
    </message>
    <message>
        <source>no unit has that number (0 eV, 1 keV, 2 deg)</source>
        <translation>その番号の単位はありません (0 eV, 1 keV, 2 deg)</translation>
    </message>
    <message>
        <source>the energy reference lists %1 energies for %2 images; the last %2 are used</source>
        <translation>エネルギー参照ファイルには画像 %2 枚に対してエネルギーが %1 個あります。最後の %2 個を使います</translation>
    </message>
    <message>
        <source>the energy reference lists %1 energies for %2 images; the first %2 are used</source>
        <translation>エネルギー参照ファイルには画像 %2 枚に対してエネルギーが %1 個あります。最初の %2 個を使います</translation>
    </message>
    <message>
        <source>%1: energy reference %2: lines whose angle gives no energy, left out: %3</source>
        <translation>%1: エネルギー参照ファイル %2: 角度からエネルギーが求まらない行 (読み飛ばしました): %3</translation>
    </message>
</context>
<context>
    <name>EShiftMapDialog</name>
    <message>
        <source>Energy Shift Map File (*.emp)</source>
        <translation>エネルギーシフトマップファイル (*.emp)</translation>
    </message>
    <message>
        <source>Any Files (* *.*)</source>
        <translation>すべてのファイル (* *.*)</translation>
    </message>
</context>
<context>
    <name>ElemCtrl</name>
    <message>
        <source>Frame</source>
        <translation>フレーム</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>基準</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>0.0</source>
        <translation>0.0</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Expected Absorption Edge.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;予想される吸収端。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>[eV]</source>
        <translation>[eV]</translation>
    </message>
    <message>
        <source>Pre/Post dE</source>
        <translation>前後dE</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;dmut is calculated as mu(E0+dE) - mu(E0-dE).&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;dmut は mu(E0+dE) - mu(E0-dE) として計算します。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>[eV] Th</source>
        <translation>[eV] 閾値</translation>
    </message>
    <message>
        <source>0.5</source>
        <translation>0.5</translation>
    </message>
    <message>
        <source>dmut</source>
        <translation>dmut</translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation>比率</translation>
    </message>
    <message>
        <source>1.0</source>
        <translation>1.0</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Relative strength of the dmut against the dmut of selecte element as Target.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;基準に選んだ元素の dmut に対する dmut の相対強度。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>dE</source>
        <translation>dE</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Position of the absorption edge, where the mut is ( mu(E0+dE) + mu(E0-dE) ) / 2.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;吸収端の位置。mut が ( mu(E0+dE) + mu(E0-dE) ) / 2 となる点です。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>ROI</source>
        <translation>ROI</translation>
    </message>
    <message>
        <source>7000</source>
        <translation>7000</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Start position of the ROI.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ROI の開始位置。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>7005</source>
        <translation>7005</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;End position of the ROI.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ROI の終了位置。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Th dmut</source>
        <translation>dmut閾値</translation>
    </message>
    <message>
        <source>0.1</source>
        <translation>0.1</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Threshold value of the dmut.&lt;/p&gt;&lt;p&gt;When the dmut is less than the Threshold, most of the values (ROI, dmut,...) is set at BG Val.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;dmut の閾値。&lt;/p&gt;&lt;p&gt;dmut が閾値より小さいとき、ほとんどの値 (ROI, dmut, ...) は BG値 になります。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>No Neg</source>
        <translation>負値なし</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;When the ROI is negative, the BG value is used instead of the calculated one.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ROI が負のとき、計算値の代わりに BG値 を使います。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ROI Value&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ROI 値&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Normalized ROI value calculated as ROI / dmut.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;ROI / dmut として計算した規格化 ROI 値。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Std. Ratio</source>
        <translation>標準比率</translation>
    </message>
    <message>
        <source>Use</source>
        <translation>使用</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Eng</source>
        <translation>Eng</translation>
    </message>
    <message>
        <source>windows of 0 eV on either side of the edge see no jump</source>
        <translation>吸収端の両側の幅 0 eV の窓では跳びが見えません</translation>
    </message>
    <message>
        <source>ROI start</source>
        <translation>ROI の始め</translation>
    </message>
    <message>
        <source>ROI end</source>
        <translation>ROI の終わり</translation>
    </message>
</context>
<context>
    <name>EnergyRule</name>
    <message>
        <source>a pattern of %1 characters, more than %2</source>
        <translation>パターンが %1 文字あり、%2 文字を超えています</translation>
    </message>
    <message>
        <source>%1 is no valid pattern: %2 at character %3</source>
        <translation>%1 は正しいパターンではありません: %3 文字目で %2</translation>
    </message>
</context>
<context>
    <name>EngOfFilesSetup</name>
    <message>
        <source>Frame</source>
        <translation>フレーム</translation>
    </message>
    <message>
        <source>Energy Cal. from File Name</source>
        <translation>ファイル名からエネルギーを計算</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>パターン</translation>
    </message>
    <message>
        <source>Factor</source>
        <translation>係数</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>{Reg. Exp]</source>
        <translation>[正規表現]</translation>
    </message>
    <message>
        <source>Energy Cal. from File No.</source>
        <translation>ファイル番号からエネルギーを計算</translation>
    </message>
    <message>
        <source>Sel. Unit</source>
        <translation>単位</translation>
    </message>
    <message>
        <source>eV</source>
        <translation>eV</translation>
    </message>
    <message>
        <source>keV</source>
        <translation>keV</translation>
    </message>
    <message>
        <source>deg</source>
        <translation>度</translation>
    </message>
    <message>
        <source>Even in</source>
        <translation>等間隔:</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>エネルギー</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Delta</source>
        <translation>刻み</translation>
    </message>
    <message>
        <source>End</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>分割数</translation>
    </message>
    <message>
        <source>8000</source>
        <translation>8000</translation>
    </message>
    <message>
        <source>9000</source>
        <translation>9000</translation>
    </message>
    <message>
        <source>1000</source>
        <translation>1000</translation>
    </message>
    <message>
        <source>Energy Cal. from Ref. File</source>
        <translation>参照ファイルからエネルギーを計算</translation>
    </message>
    <message>
        <source>Correspond from End</source>
        <translation>末尾から対応</translation>
    </message>
    <message>
        <source>Sel.</source>
        <translation>選択</translation>
    </message>
</context>
<context>
    <name>ErrPoints</name>
    <message>
        <source>pixels</source>
        <translation>画素</translation>
    </message>
</context>
<context>
    <name>FVView</name>
    <message>
        <source>Show FV</source>
        <translation>特徴量表示</translation>
    </message>
    <message>
        <source>Kernel:</source>
        <translation>カーネル:</translation>
    </message>
    <message>
        <source>HW</source>
        <translation>半幅</translation>
    </message>
    <message>
        <source>Border Val.</source>
        <translation>境界値</translation>
    </message>
    <message>
        <source>Color Range</source>
        <translation>色範囲</translation>
    </message>
    <message>
        <source>ReDraw</source>
        <translation>再描画</translation>
    </message>
    <message>
        <source>FV pictures kept: HW %1, B %2, C %3 (HW 1 to %4, B between 0 and 1, C above 0)</source>
        <translation>FV の図はそのままです: HW %1, B %2, C %3 (HW は 1 から %4、B は 0 と 1 の間、C は 0 より大きく)</translation>
    </message>
    <message>
        <source>FV pictures kept: %1</source>
        <translation>FV の図はそのままです: %1</translation>
    </message>
    <message>
        <source>FV pictures not all made: %1</source>
        <translation>FV の図を全部は作れませんでした: %1</translation>
    </message>
</context>
<context>
    <name>ForLoop</name>
    <message>
        <source>start</source>
        <translation>開始値</translation>
    </message>
    <message>
        <source>end</source>
        <translation>終了値</translation>
    </message>
    <message>
        <source>step</source>
        <translation>刻み</translation>
    </message>
    <message>
        <source>it has no %1</source>
        <translation>%1 がありません</translation>
    </message>
    <message>
        <source>its %1 %2 is not a whole number</source>
        <translation>%1 %2 が整数ではありません</translation>
    </message>
</context>
<context>
    <name>ImgProc</name>
    <message>
        <source>Image Processor</source>
        <translation>画像処理</translation>
    </message>
    <message>
        <source>Process the I1 image selected in the main window: edge image, binary image and drawing</source>
        <translation>メインウィンドウで選択したI1画像を処理します：エッジ画像、二値画像、描画</translation>
    </message>
    <message>
        <source>Edge Detect</source>
        <translation>エッジ検出</translation>
    </message>
    <message>
        <source>Plain view: show the binary image instead of the edge image</source>
        <translation>通常表示：エッジ画像の代わりに二値画像を表示します</translation>
    </message>
    <message>
        <source>Binary</source>
        <translation>二値</translation>
    </message>
    <message>
        <source>Th.</source>
        <translation>閾値</translation>
    </message>
    <message>
        <source>Threshold: edge values above it are edges of the binary image</source>
        <translation>閾値：これを超えるエッジ値が二値画像のエッジになります</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Smallest value of the edge image</source>
        <translation>エッジ画像の最小値</translation>
    </message>
    <message>
        <source>Threshold between the smallest and the largest edge value</source>
        <translation>エッジ値の最小と最大の間の閾値</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Largest value of the edge image</source>
        <translation>エッジ画像の最大値</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Take the present binary image as the reference</source>
        <translation>現在の二値画像を参照にします</translation>
    </message>
    <message>
        <source>Set Ref.</source>
        <translation>参照設定</translation>
    </message>
    <message>
        <source>Show the binary image over the reference at the trial shift: yellow where both have an edge, red only the reference, green only the image, blue beyond the shifted image</source>
        <translation>試行シフトで二値画像を参照に重ねて表示します：両方にエッジがある所は黄、参照のみは赤、画像のみは緑、シフトした画像の外は青</translation>
    </message>
    <message>
        <source>Comp.</source>
        <translation>比較</translation>
    </message>
    <message>
        <source>S.P.</source>
        <translation>内積</translation>
    </message>
    <message>
        <source>Match of the shifted binary image with the reference (normalised scalar product; 1 when the edges coincide)</source>
        <translation>シフトした二値画像と参照の一致度（正規化内積；エッジが一致すると1）</translation>
    </message>
    <message>
        <source>Shift X:</source>
        <translation>シフト X:</translation>
    </message>
    <message>
        <source>Trial shift to the right, in pixels</source>
        <translation>右方向の試行シフト（ピクセル）</translation>
    </message>
    <message>
        <source>Trial shift one pixel to the left</source>
        <translation>試行シフトを1ピクセル左へ</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Trial shift one pixel to the right</source>
        <translation>試行シフトを1ピクセル右へ</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>Trial shift downwards, in pixels</source>
        <translation>下方向の試行シフト（ピクセル）</translation>
    </message>
    <message>
        <source>Trial shift one pixel up</source>
        <translation>試行シフトを1ピクセル上へ</translation>
    </message>
    <message>
        <source>Trial shift one pixel down</source>
        <translation>試行シフトを1ピクセル下へ</translation>
    </message>
    <message>
        <source>Search the best shift, starting from the trial shift</source>
        <translation>試行シフトから最適なシフトを探索します</translation>
    </message>
    <message>
        <source>Auto Shift</source>
        <translation>自動シフト</translation>
    </message>
    <message>
        <source>Give the trial shift to the image the binary image was made from</source>
        <translation>試行シフトを、二値画像の元になった画像に設定します</translation>
    </message>
    <message>
        <source>Set Shift</source>
        <translation>シフト設定</translation>
    </message>
    <message>
        <source>Search the best shift at every drawing of the comparison</source>
        <translation>比較を描画するたびに最適なシフトを探索します</translation>
    </message>
    <message>
        <source>A. A. Shift</source>
        <translation>常時自動シフト</translation>
    </message>
    <message>
        <source>Give the shift found by a search to the image it was found on</source>
        <translation>探索で見つけたシフトを、その画像に設定します</translation>
    </message>
    <message>
        <source>A. Set Shift</source>
        <translation>常時シフト設定</translation>
    </message>
    <message>
        <source>Set the shifts of all I1 images to 0</source>
        <translation>すべてのI1画像のシフトを0にします</translation>
    </message>
    <message>
        <source>Clear All Shifts</source>
        <translation>全シフト消去</translation>
    </message>
    <message>
        <source>Drag the two markers to set the colour window of the plain view</source>
        <translation>2つのマーカーをドラッグして通常表示の色範囲を設定します</translation>
    </message>
    <message>
        <source>Image processor: %1; its edge and binary images are dropped</source>
        <translation>画像処理: %1。エッジ画像と二値画像は破棄されました</translation>
    </message>
    <message>
        <source>Image processor: edges not detected: %1</source>
        <translation>画像処理: エッジを検出しませんでした: %1</translation>
    </message>
    <message>
        <source>Img. Proc.</source>
        <translation>画像処理</translation>
    </message>
    <message>
        <source>Shift X</source>
        <translation>シフト X</translation>
    </message>
    <message>
        <source>Shift Y</source>
        <translation>シフト Y</translation>
    </message>
    <message>
        <source>Nothing processed yet: tick &quot;Edge Detect&quot; while an I1 image is shown</source>
        <translation>まだ何も処理していません: I1 画像を表示した状態で「エッジ検出」にチェックを入れてください</translation>
    </message>
    <message>
        <source>No reference to compare with: press &quot;Set Ref.&quot;, or untick &quot;Comp.&quot; to see this image alone</source>
        <translation>比較する参照がありません: 「参照設定」を押してください。この画像だけを見るには「比較」のチェックを外してください</translation>
    </message>
    <message>
        <source>The reference differs in size from this image: press &quot;Set Ref.&quot; for a new one</source>
        <translation>参照とこの画像の大きさが異なります: 「参照設定」を押して参照を取り直してください</translation>
    </message>
</context>
<context>
    <name>LCFReference</name>
    <message>
        <source>LCFReference</source>
        <translation>LCF参照</translation>
    </message>
    <message>
        <source>  dE [eV]</source>
        <translation>  dE [eV]</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>dMut</source>
        <translation>dMut</translation>
    </message>
    <message>
        <source>at</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>[eV]  </source>
        <translation>[eV]  </translation>
    </message>
    <message>
        <source>Victreen</source>
        <translation>Victoreen</translation>
    </message>
    <message>
        <source>[%]  </source>
        <translation>[%]  </translation>
    </message>
    <message>
        <source>mut</source>
        <translation>mut</translation>
    </message>
    <message>
        <source>dE</source>
        <translation>dE</translation>
    </message>
</context>
<context>
    <name>MemoryBudget</name>
    <message>
        <source>not enough memory: it would take %1 MiB, %2 MiB are left</source>
        <translation>メモリが足りません: %1 MiB が要りますが、残りは %2 MiB です</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>メモリが足りません</translation>
    </message>
</context>
<context>
    <name>SaveDataCfg</name>
    <message>
        <source>Save Data Configuration</source>
        <translation>データ保存の設定</translation>
    </message>
    <message>
        <source>Save as Tiff</source>
        <translation>TIFF で保存</translation>
    </message>
    <message>
        <source>Save as Text data</source>
        <translation>テキストデータで保存</translation>
    </message>
    <message>
        <source>Fixed Scale</source>
        <translation>固定スケール</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>  Max</source>
        <translation>  最大</translation>
    </message>
    <message>
        <source>Save as Analyzed Area Size and Resolution</source>
        <translation>解析領域のサイズと分解能で保存</translation>
    </message>
    <message>
        <source>Comma Separated</source>
        <translation>カンマ区切り</translation>
    </message>
    <message>
        <source>Space Separated</source>
        <translation>空白区切り</translation>
    </message>
    <message>
        <source>X Y Val : 1point/1line</source>
        <translation>X Y 値 : 1点/1行</translation>
    </message>
    <message>
        <source>Val1 Val2 Val3... : each Y line</source>
        <translation>値1 値2 値3... : Y 行ごと</translation>
    </message>
    <message>
        <source>Save Data Cfg.</source>
        <translation>データ保存設定</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大</translation>
    </message>
</context>
<context>
    <name>SelectDataFiles</name>
    <message>
        <source>SelectDataFiles</source>
        <translation>データファイル選択</translation>
    </message>
    <message>
        <source>Data Select</source>
        <translation>データ選択</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新規</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;The exporsure eime is used when the time is not recorded in image file.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;画像ファイルに露光時間が記録されていないときは、この露光時間を使います。&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Exp.</source>
        <translation>露光</translation>
    </message>
    <message>
        <source>50</source>
        <translation>50</translation>
    </message>
    <message>
        <source>[ms]</source>
        <translation>[ms]</translation>
    </message>
    <message>
        <source>Cut F.</source>
        <translation>先頭除外</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>間隔</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Cut L.</source>
        <translation>末尾除外</translation>
    </message>
    <message>
        <source>X ax.</source>
        <translation>X軸</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Add. Setup</source>
        <translation>追加設定</translation>
    </message>
</context>
<context>
    <name>SelectDataFilesAdditionalSetup</name>
    <message>
        <source>Select Data Files Additional Setup</source>
        <translation>データファイル選択の追加設定</translation>
    </message>
    <message>
        <source>Show Latest Image on Load</source>
        <translation>読み込み中は最新の画像を表示</translation>
    </message>
    <message>
        <source>Ignore  &apos;Live&apos; file</source>
        <translation>&apos;Live&apos; ファイルを無視</translation>
    </message>
    <message>
        <source>Set Dark Area</source>
        <translation>ダーク領域を設定</translation>
    </message>
    <message>
        <source>Up Date</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>CLR</source>
        <translation>消去</translation>
    </message>
    <message>
        <source>Dark Area:</source>
        <translation>ダーク領域:</translation>
    </message>
    <message>
        <source>(-,-)-(-,-)</source>
        <translation>(-,-)-(-,-)</translation>
    </message>
    <message>
        <source>Select Err. Ps. Def.</source>
        <translation>不良画素定義を選択</translation>
    </message>
    <message>
        <source>Use Err Points Mask</source>
        <translation>不良画素マスクを使用</translation>
    </message>
    <message>
        <source>%1: bad-pixel list</source>
        <translation>%1: 不良画素リスト</translation>
    </message>
    <message>
        <source>the list %1 stays in use</source>
        <translation>リスト %1 を使い続けます</translation>
    </message>
    <message>
        <source>%1: bad-pixel list %2: %3</source>
        <translation>%1: 不良画素リスト %2: %3</translation>
    </message>
    <message>
        <source>%1: bad-pixel list %2: lines with items that are not whole numbers, left out: %3</source>
        <translation>%1: 不良画素リスト %2: 整数でない項目を含む行 (読み飛ばしました): %3</translation>
    </message>
</context>
<context>
    <name>Spektrane</name>
    <message>
        <source>XAFS</source>
        <translation>XAFS</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Normalized</source>
        <translation>規格化</translation>
    </message>
    <message>
        <source>E. Correct</source>
        <translation>E補正</translation>
    </message>
    <message>
        <source>Raw</source>
        <translation>生値</translation>
    </message>
    <message>
        <source>FFT</source>
        <translation>FFT</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Reset X Axis Scale&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;X軸の表示範囲を元に戻す&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>S.R.</source>
        <translation>全域</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>テキストラベル</translation>
    </message>
    <message>
        <source>To Network</source>
        <translation>ネットワークへ送信</translation>
    </message>
    <message>
        <source>the spectrum at (%1, %2) holds no point</source>
        <translation>(%1, %2) のスペクトルには点がありません</translation>
    </message>
</context>
<context>
    <name>Stars</name>
    <message>
        <source>Stars Settings</source>
        <translation>STARS 設定</translation>
    </message>
    <message>
        <source>Stars:</source>
        <translation>STARS:</translation>
    </message>
    <message>
        <source>Name on Stares</source>
        <translation>STARS 上の名前</translation>
    </message>
    <message>
        <source>Key File Name</source>
        <translation>鍵ファイル名</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>ホスト</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>ポート</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状態</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>未接続</translation>
    </message>
</context>
<context>
    <name>Stats</name>
    <message>
        <source>Statistics</source>
        <translation>統計</translation>
    </message>
    <message>
        <source>Bins</source>
        <translation>分割数</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Val/Max</source>
        <translation>値/最大</translation>
    </message>
    <message>
        <source>Show Over Image</source>
        <translation>画像上に表示</translation>
    </message>
    <message>
        <source>Show Stats in Selected Area</source>
        <translation>選択領域の統計を表示</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>数</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>平均</translation>
    </message>
    <message>
        <source>Sigma</source>
        <translation>標準偏差</translation>
    </message>
    <message>
        <source>Sel. Min</source>
        <translation>選択 最小</translation>
    </message>
    <message>
        <source>Sel. Max</source>
        <translation>選択 最大</translation>
    </message>
    <message>
        <source>Sel. Mean</source>
        <translation>選択 平均</translation>
    </message>
    <message>
        <source>Sel. Sigma</source>
        <translation>選択 標準偏差</translation>
    </message>
    <message>
        <source>Limit. Scale</source>
        <translation>スケール制限</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Statistics: %1 bins are more than %2; the bins stay %3</source>
        <translation>統計: ビン数 %1 は上限の %2 を超えます; ビン数は %3 のままです</translation>
    </message>
    <message>
        <source>Statistics: %1 is no count of bins of at least 1; the bins stay %2</source>
        <translation>統計: %1 は 1 以上のビン数ではありません; ビン数は %2 のままです</translation>
    </message>
</context>
<context>
    <name>SumUpCtrl</name>
    <message>
        <source>Sum Up Control</source>
        <translation>積算の設定</translation>
    </message>
    <message>
        <source>Sum Up Img No. From:</source>
        <translation>積算する画像番号 開始:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>終了:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Sum Up</source>
        <translation>積算</translation>
    </message>
    <message>
        <source>From</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>To</source>
        <translation>終了</translation>
    </message>
</context>
<context>
    <name>TotalI0</name>
    <message>
        <source>I0 values</source>
        <translation>I0 の値</translation>
    </message>
</context>
<context>
    <name>TwoDASaveConds</name>
    <message>
        <source>Frame</source>
        <translation>枠</translation>
    </message>
    <message>
        <source>Auto Save After Analysis</source>
        <translation>解析後に自動保存</translation>
    </message>
    <message>
        <source>Base Folder</source>
        <translation>保存先フォルダ</translation>
    </message>
    <message>
        <source>/</source>
        <translation>/</translation>
    </message>
    <message>
        <source>Sel</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Base Name</source>
        <translation>ベース名</translation>
    </message>
    <message>
        <source>res2DA</source>
        <translation>res2DA</translation>
    </message>
    <message>
        <source>Add. Tag</source>
        <translation>追加タグ</translation>
    </message>
    <message>
        <source>As PNG</source>
        <translation>PNG で保存</translation>
    </message>
    <message>
        <source>As Tiff</source>
        <translation>TIFF で保存</translation>
    </message>
    <message>
        <source>As Text</source>
        <translation>テキストで保存</translation>
    </message>
</context>
<context>
    <name>ValueGate</name>
    <message>
        <source>%1 is %2; %3 needs it above 0</source>
        <translation>「%1」が %2 です。%3では 0 より大きい値が必要です</translation>
    </message>
    <message>
        <source>%1 is %2; %3 needs a finite number</source>
        <translation>「%1」が %2 です。%3では有限の数値が必要です</translation>
    </message>
    <message>
        <source>not a whole number</source>
        <translation>整数ではありません</translation>
    </message>
    <message>
        <source>below %1</source>
        <translation>%1 未満です</translation>
    </message>
    <message>
        <source>more than %1</source>
        <translation>%1 を超えます</translation>
    </message>
    <message>
        <source>not a number</source>
        <translation>数値ではありません</translation>
    </message>
    <message>
        <source>not a finite number</source>
        <translation>有限の数値ではありません</translation>
    </message>
    <message>
        <source>%1 %2 not taken: %3; %1 stays %4</source>
        <translation>%1 %2 は使えません: %3; %1 は %4 のままです</translation>
    </message>
    <message>
        <source>%1: %2 %3 not taken: %4; %2 stays %5</source>
        <translation>%1: %2 %3 は使えません: %4; %2 は %5 のままです</translation>
    </message>
    <message>
        <source>an energy is above 0 eV</source>
        <translation>エネルギーは 0 eV より大きい値です</translation>
    </message>
</context>
<context>
    <name>WholeFile</name>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 はフォルダです</translation>
    </message>
    <message>
        <source>%1 could not be made</source>
        <translation>%1 を作成できませんでした</translation>
    </message>
</context>
<context>
    <name>XafsFileSelect</name>
    <message>
        <source>XAFS File Select</source>
        <translation>XAFSファイル選択</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
</context>
<context>
    <name>XafsSpectrum</name>
    <message>
        <source>data lines with fewer than 5 items, left out: %1</source>
        <translation>項目が 5 個に満たないデータ行 (読み飛ばしました): %1</translation>
    </message>
    <message>
        <source>%1 read in part: %2</source>
        <translation>%1 の一部を読めませんでした: %2</translation>
    </message>
    <message>
        <source>spectrum points</source>
        <translation>スペクトルの点</translation>
    </message>
    <message>
        <source>lines with items that are not numbers, left out: %1</source>
        <translation>数値でない項目を含む行 (読み飛ばしました): %1</translation>
    </message>
    <message>
        <source>data lines with a single number, left out: %1</source>
        <translation>数値が 1 個しかないデータ行 (読み飛ばしました): %1</translation>
    </message>
    <message>
        <source>lines with numbers that are not finite, left out: %1</source>
        <translation>有限でない数値を含む行 (読み飛ばしました): %1</translation>
    </message>
    <message>
        <source>lines whose angle gives no energy, left out: %1</source>
        <translation>角度からエネルギーが求まらない行 (読み飛ばしました): %1</translation>
    </message>
</context>
<context>
    <name>_FileDialog</name>
    <message>
        <source>No file name in &quot;%1&quot;: nothing saved. A name needs more than blanks or dots before its suffix.</source>
        <translation>&quot;%1&quot; にファイル名がありません: 何も保存しませんでした。名前には拡張子の前に空白とドット以外の文字が必要です。</translation>
    </message>
</context>
</TS>
