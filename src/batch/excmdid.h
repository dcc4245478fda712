/*
 * Defines two numberings of commands: EX_CMD_ID, generated from the VK_EX_CMD_LIST X-macro, and
 * BATCH_CMD_ID, written out by hand. A user of the list passes a macro that takes (symbol, id,
 * word), and the list expands it once per row. The enumeration here keeps symbol and id and drops
 * the word, while the table in cmdtables keeps id and word. Every id is written out rather than
 * counted, so a row may be moved, or the number 58 left out, without shifting any other. The
 * meta-type declaration lets EX_CMD_ID values be held in a QVariant and, once registered by name,
 * carried by queued signals.
 */
#pragma once

#include <QMetaType>

// The numbered vocabulary of executable commands: every word a batch line,
// the start-up script or a remote peer may use, with the number its
// completion reports. One list gives both the enumeration and the table of
// words, so the two cannot drift apart. The words keep their historic
// spellings and mixed case ("analzyer_", "enerugy", "Use_I0"): scripts in use
// are written with them. Id 58 is numbered but has no word.
#define VK_EX_CMD_LIST(X) \
    X(CLEAR_I1_FILES, 0, "clear_I1_files") \
    X(CLEAR_I0_FILES, 1, "clear_I0_files") \
    X(SET_I1_ENERGY_PATTERN, 2, "set_i1_energy_pattern") \
    X(SET_I0_ENERGY_PATTERN, 3, "set_i0_energy_pattern") \
    X(LOAD_I1_FILES, 4, "load_I1_files") \
    X(LOAD_I0_FILES, 5, "load_I0_files") \
    X(LOAD_I1_FILES_OF_PATTERN, 6, "load_I1_files_of_pattern") \
    X(LOAD_I0_FILES_OF_PATTERN, 7, "load_I0_files_of_pattern") \
    X(USE_I0, 8, "Use_I0") \
    X(CUT_F_I0, 9, "cut_f_i0") \
    X(CUT_F_I1, 10, "cut_f_i1") \
    X(CUT_L_I0, 11, "cut_l_i0") \
    X(CUT_L_I1, 12, "cut_l_i1") \
    X(SKIP_I0, 13, "skip_i0") \
    X(SKIP_I1, 14, "skip_i1") \
    X(SHOW_LATEST_I0, 15, "show_latest_i0") \
    X(SHOW_LATEST_I1, 16, "show_latest_i1") \
    X(ENG_BY_NAME_I0, 17, "eng_by_name_i0") \
    X(ENG_BY_NAME_I1, 18, "eng_by_name_i1") \
    X(ENG_BY_NAME_REG_EXP_I0, 19, "eng_by_name_reg_exp_i0") \
    X(ENG_BY_NAME_REG_EXP_I1, 20, "eng_by_name_reg_exp_i1") \
    X(ENG_BY_NAME_FACTOR_I0, 21, "eng_by_name_factor_i0") \
    X(ENG_BY_NAME_FACTOR_I1, 22, "eng_by_name_factor_i1") \
    X(ENG_BY_CALC_I0, 23, "eng_by_calc_i0") \
    X(ENG_BY_CALC_I1, 24, "eng_by_calc_i1") \
    X(ENG_CALC_BASE_I0, 25, "eng_calc_base_i0") \
    X(ENG_CALC_BASE_I1, 26, "eng_calc_base_i1") \
    X(ENG_CALC_DELTA_I0, 27, "eng_calc_delta_i0") \
    X(ENG_CALC_DELTA_I1, 28, "eng_calc_delta_i1") \
    X(ENG_CALC_END_I0, 29, "eng_calc_end_i0") \
    X(ENG_CALC_END_I1, 30, "eng_calc_end_i1") \
    X(ENG_CALC_NUM_I0, 31, "eng_calc_num_i0") \
    X(ENG_CALC_NUM_I1, 32, "eng_calc_num_i1") \
    X(ENG_CALC_EVEN_IN_ENG_I0, 33, "eng_calc_even_in_eng_i0") \
    X(ENG_CALC_EVEN_IN_ENG_I1, 34, "eng_calc_even_in_eng_i1") \
    X(ENG_CALC_EVEN_IN_DEG_I0, 35, "eng_calc_even_in_deg_i0") \
    X(ENG_CALC_EVEN_IN_DEG_I1, 36, "eng_calc_even_in_deg_i1") \
    X(ENG_CALC_DISP_UNIT_I0, 37, "eng_calc_disp_unit_i0") \
    X(ENG_CALC_DISP_UNIT_I1, 38, "eng_calc_disp_unit_i1") \
    X(ENG_BY_REF_I0, 39, "eng_by_ref_i0") \
    X(ENG_BY_REF_I1, 40, "eng_by_ref_i1") \
    X(SET_FLUO_TYPE, 41, "set_fluo_type") \
    X(SUGGEST_ELM, 42, "Suggest_Elm") \
    X(SUGGESTING_ELM, 43, "Suggesting_Elm") \
    X(SUGGESTING_EDGE, 44, "Suggesting_Edge") \
    X(SUGGESTING_EDGE_EV, 45, "Suggesting_Edge_eV") \
    X(SUGGESTING_PRE_END_EV, 46, "Suggesting_Pre_End_eV") \
    X(SUGGESTING_POST_START_EV, 47, "Suggesting_Post_Start_eV") \
    X(SET_I0_DARK_AREA, 48, "set_i0_dark_area") \
    X(SET_I1_DARK_AREA, 49, "set_i1_dark_area") \
    X(CLEAR_I0_DARK_AREA, 50, "clear_i0_dark_area") \
    X(CLEAR_I1_DARK_AREA, 51, "clear_i1_dark_area") \
    X(SET_BAND_W, 52, "set_band_w") \
    X(SET_BAND_H, 53, "set_band_h") \
    X(SET_VIEW_W, 54, "set_view_w") \
    X(SET_VIEW_H, 55, "set_view_h") \
    X(SET_ANALYZE_W, 56, "set_analyze_w") \
    X(SET_ANALYZE_H, 57, "set_analyze_h") \
    X(SELECT_DISP_IMAGE, 59, "select_disp_image") \
    X(SELECT_DISP_IMAGE_I1, 60, "select_disp_image_i1") \
    X(SELECT_DISP_IMAGE_I0, 61, "select_disp_image_i0") \
    X(SELECT_DISP_IMAGE_ESHIFT, 62, "select_disp_image_eShift") \
    X(SELECT_DISP_IMAGE_ANALYZED, 63, "select_disp_image_analyzed") \
    X(SEEK_IMAGE, 64, "seek_image") \
    X(SAVE_IMAGE, 65, "save_image") \
    X(SAVE_IMAGE_W_NUM, 66, "save_image_w_num") \
    X(SAVE_ALL_IMAGES, 67, "save_all_images") \
    X(SAVE_DATA, 68, "save_data") \
    X(SAVE_DATA_AS_TIFF, 69, "save_data_as_tiff") \
    X(MOVE_POSITION, 70, "move_position") \
    X(SAVE_SPECTRA, 71, "save_spectra") \
    X(CBAR_SET_RANGE, 72, "cbar_set_range") \
    X(CBAR_SET_ALL, 73, "cbar_set_all") \
    X(SELECT_REGION, 74, "select_region") \
    X(SCALE_RESET, 75, "scale_reset") \
    X(ZOOM_IN, 76, "zoom_in") \
    X(SELECT_QS_FITTED_ESHIFT, 77, "select_qs_fitted_eShift") \
    X(SPEKTRANE_NORMALIZE, 78, "spektrane_normalize") \
    X(SPEKTRANE_ENERUGY_CORRECTION, 79, "spektrane_enerugy_correction") \
    X(ANALYZER_SHOW_WINDOW, 80, "analyzer_show_window") \
    X(ANALYZER_SELECT_ANALYSIS_MODE, 81, "analyzer_select_analysis_mode") \
    X(ANALYZER_MAIN_MODE, 82, "analyzer_main_mode") \
    X(ANALYZER_SUB_MODE, 83, "analyzer_sub_mode") \
    X(ANALYZER_SELECT_MAIN_MODE_2DA, 84, "analyzer_select_main_mode_2da") \
    X(ANALYZER_SELECT_SUB_MODE_DEDGE, 85, "analyzer_select_sub_mode_dEdge") \
    X(ANALYZER_SELECT_SUB_MODE_LCF, 86, "analyzer_select_sub_mode_LCF") \
    X(ANALYZER_SELECT_SUB_MODE_ELEMS, 87, "analyzer_select_sub_mode_elems") \
    X(ANALYZER_SELECT_SUB_MODE_RA, 88, "analyzer_select_sub_mode_ra") \
    X(ANALYZER_SELECT_MAIN_MODE_SUMUP, 89, "analyzer_select_main_mode_sumUp") \
    X(ANALYZER_SELECT_MAIN_MODE_PROCMAPS, 90, "analyzer_select_main_mode_procMaps") \
    X(ANALYZER_VIEW_NORMALIZE, 91, "analyzer_view_normalize") \
    X(ANALYZER_VIEW_ENERUGY_CORRECTION, 92, "analyzer_view_enerugy_correction") \
    X(ANALYZER_SELECT_IMAGE, 93, "analyzer_select_image") \
    X(ANALYZER_SET_FIXED_SCALE, 94, "analyzer_set_fixed_scale") \
    X(ANALYZER_SET_SCALE_MAX, 95, "analyzer_set_scale_max") \
    X(ANALYZER_SET_SCALE_MIN, 96, "analyzer_set_scale_min") \
    X(ANALYZER_SET_DMUT_SCALE_MAX, 97, "analyzer_set_dMut_scale_max") \
    X(ANALYZER_SET_DMUT_SCALE_MIN, 98, "analyzer_set_dMut_scale_min") \
    X(ANALYZER_SET_RATIO_SCALE_MAX, 99, "analyzer_set_ratio_scale_max") \
    X(ANALYZER_SET_RATIO_SCALE_MIN, 100, "analyzer_set_ratio_scale_min") \
    X(ANALYZER_EXEC_2DA, 101, "analyzer_exec_2da") \
    X(ANALYZER_DEDGE_SELECT_MODE, 102, "analyzer_dEdge_select_mode") \
    X(ANALYZER_DEDGE_SELECT_MODE_MIDP, 103, "analyzer_dEdge_select_mode_midp") \
    X(ANALYZER_DEDGE_SELECT_MODE_COMP, 104, "analyzer_dEdge_select_mode_comp") \
    X(ANALYZER_DEDGE_MID_POINT_RATIO, 105, "analyzer_dEdge_mid_point_ratio") \
    X(ANALYZER_DEDGE_COMP_TARGET, 106, "analyzer_dEdge_comp_target") \
    X(ANALZYER_DEDGE_COMP_W_FILE, 107, "analzyer_dEdge_comp_w_file") \
    X(ANALYZER_DEDGE_COMP_FILE_NAME, 108, "analyzer_dEdge_comp_file_name") \
    X(ANALYZER_DEDGE_COMP_W_STEP, 109, "analyzer_dEdge_comp_w_step") \
    X(ANALYZER_DEDGE_COMP_STEP_PARAMS, 110, "analyzer_dEdge_comp_step_params") \
    X(ANALYZER_DEDGE_COMP_PARAMS, 111, "analyzer_dEdge_comp_params") \
    X(ANALYZER_SET_LCF_STD, 112, "analyzer_set_LCF_std") \
    X(ANALYZER_SET_LCF_MODE, 113, "analyzer_set_LCF_mode") \
    X(ANALYZER_SET_MLCF, 114, "analyzer_set_MLCF") \
    X(ANALYZER_SET_LCF_AS_OLD, 115, "analyzer_set_LCF_as_old") \
    X(ANALYZER_SELECT_IMAGE_TYPE, 116, "analyzer_select_image_type") \
    X(ANALYZER_EXEC_LCF, 117, "analyzer_exec_LCF") \
    X(ANALYZER_SET_LCF_RANGE, 118, "analyzer_set_LCF_range") \
    X(ANALYZER_TARGET_ELEMENTS, 119, "analyzer_target_elements") \
    X(ANALYZER_ELEMS_SELECT_TARGET, 120, "analyzer_elems_select_target") \
    X(ANALYZER_ELEMS_SORT_BY_AN, 121, "analyzer_elems_sort_by_an") \
    X(ANALYZER_ELEMS_SELECT_SHOW, 122, "analyzer_elems_select_show") \
    X(ANALYZER_ELEMS_SET_DEVS, 123, "analyzer_elems_set_deVs") \
    X(ANALYZER_ELEMS_SET_CORR_TH, 124, "analyzer_elems_set_corr_th") \
    X(ANALYZER_ELEMS_SELECT_DISP_MODE, 125, "analyzer_elems_select_disp_mode") \
    X(ANALYZER_ELEMS_SET_USE, 126, "analyzer_elems_set_use") \
    X(ANALYZER_ELEMS_ROI, 127, "analyzer_elems_roi") \
    X(ANALYZER_ELEMS_THDMUT, 128, "analyzer_elems_thdmut") \
    X(ANALYZER_ELEMS_NO_NEG, 129, "analyzer_elems_no_neg") \
    X(ANALYZER_ELEMS_BG_DMUT, 130, "analyzer_elems_bg_dMut") \
    X(ANALYZER_ELEMS_BG_DMUTR, 131, "analyzer_elems_bg_dMutR") \
    X(ANALYZER_ELEMS_BG_DE, 132, "analyzer_elems_bg_dE") \
    X(ANALYZER_ELEMS_BG_ROI, 133, "analyzer_elems_bg_ROI") \
    X(ANALYZER_ELEMS_BG_NROI, 134, "analyzer_elems_bg_NROI") \
    X(ANALYZER_EXEC_ELEMS, 135, "analyzer_exec_elems") \
    X(ANALYZER_SET_RA_ENERGY, 136, "analyzer_set_ra_energy") \
    X(ANALYZER_SET_RA_FACTOR, 137, "analyzer_set_ra_factor") \
    X(ANALYZER_EXEC_RA, 138, "analyzer_exec_ra") \
    X(ANALYZER_2DA_AUTO_SAVE, 139, "analyzer_2da_auto_save") \
    X(ANALYZER_2DA_SAVE_BASE_FOLDER, 140, "analyzer_2da_save_base_folder") \
    X(ANALYZER_2DA_SAVE_BASE_NAME, 141, "analyzer_2da_save_base_name") \
    X(ANALYZER_2DA_SAVE_ADDITIONAL_TAG, 142, "analyzer_2da_save_additional_tag") \
    X(ANALYZER_2DA_SAVE_AS_TIFF, 143, "analyzer_2da_save_as_tiff") \
    X(ANALYZER_2DA_SAVE_AS_PNG, 144, "analyzer_2da_save_as_png") \
    X(ANALYZER_2DA_SAVE_AS_TEXT, 145, "analyzer_2da_save_as_text") \
    X(CALIB_SHOW_WINDOW, 146, "calib_show_window") \
    X(CALIB_LOAD_STD, 147, "calib_load_std") \
    X(CALIB_SET_EDGE_EV, 148, "calib_set_edge_eV") \
    X(CALIB_EXEC, 149, "calib_exec") \
    X(CALIB_LOAD_MAP, 150, "calib_load_map") \
    X(CALIB_CLEAR_MAP, 151, "calib_clear_map") \
    X(CALIB_SAVE_MAP, 152, "calib_save_map") \
    X(CALIB_TYPE, 153, "calib_type") \
    X(STATS_SHOW_WINDOW, 154, "stats_show_window") \
    X(STATS_BINS, 155, "stats_bins") \
    X(STATS_OVER_IMAGE, 156, "stats_over_image") \
    X(STATS_IN_SELECTED_REGION, 157, "stats_in_selected_region") \
    X(SAVEDATACFG_SHOW_WINDOW, 158, "saveDataCfg_show_window") \
    X(SAVEDATACFG_SAVE_AS_TIFF, 159, "saveDataCfg_save_as_tiff") \
    X(SAVEDATACFG_SAVE_AS_TEXT, 160, "saveDataCfg_save_as_text") \
    X(SAVEDATACFG_TIFF_FIX_SCALE, 161, "saveDataCfg_tiff_fix_scale") \
    X(SAVEDATACFG_TIFF_SCALE_MIN, 162, "saveDataCfg_tiff_scale_min") \
    X(SAVEDATACFG_TIFF_SCALE_MAX, 163, "saveDataCfg_tiff_scale_max") \
    X(SAVEDATACFG_TIFF_AS_ANALYZED, 164, "saveDataCfg_tiff_as_analyzed") \
    X(SAVEDATACFG_TEXT_AS_CSV, 165, "saveDataCfg_text_as_csv") \
    X(SAVEDATACFG_TEXT_AS_SSV, 166, "saveDataCfg_text_as_ssv") \
    X(SAVEDATACFG_TEXT_AS_XYZ, 167, "saveDataCfg_text_as_xyz") \
    X(SAVEDATACFG_TEXT_AS_VALS, 168, "saveDataCfg_text_as_vals") \
    X(QUIT, 169, "quit")

// The underlying type is int, so an id converts to and from the int that CmdTableEntry and the
// table lookup use, and cmdtables casts idOf's result back with EX_CMD_ID(...). The named ids run
// from 0 to 169 with 58 absent, and NOT_EX_CMD sits one above the highest, so not every int in
// 0..170 is a named enumerator.
enum EX_CMD_ID : int {
// Each row becomes "symbol = id,". The macro is undefined right after the expansion, so its name
// is free for any later use of the list, as cmdtables does with a row macro of its own.
#define VK_EX_CMD_ENUM(symbol, id, word) symbol = id,
    // Expands to 169 enumerators, in list order. No word in the list starts with ':', so none can
    // be mistaken for a control word, all of which start with it. The words also differ from each
    // other even when case is ignored, which the case-blind lookup relies on, since it returns the
    // first row that matches.
    VK_EX_CMD_LIST(VK_EX_CMD_ENUM)
#undef VK_EX_CMD_ENUM
    NOT_EX_CMD = 170, // a word that names no executable command
};

// The control words of the batch language, handled by the interpreter itself.
enum BATCH_CMD_ID : int {
    // These numbers do not follow the order in which the batch table adds the words: ":let" is
    // added third but is 6 here. Lookups return the id stored in each row, so only the id matters,
    // while batchCmdTable() hands its callers the rows in the order they were added.
    BCMD_FOR = 0,       // ":for"
    BCMD_NEXT = 1,      // ":next"
    BCMD_ECHO = 2,      // ":echo"
    BCMD_REM_START = 3, // ":rem_start"
    BCMD_REM_END = 4,   // ":rem_end"
    BCMD_END = 5,       // ":end"
    // The highest control-word id; any later word must take a number below NOT_BATCH_CMD or move
    // it up, or a lookup could not tell that word from "not found".
    BCMD_LET = 6,       // ":let"
    // Passed as the not-found value of the batch table's lookup, so batchCmdId returns it for
    // every other word, every executable command word included.
    NOT_BATCH_CMD = 7,  // a word that is no control word
};

// Declares the type to the meta-type system at compile time; the registration by name that queued
// connections look up is left to registerExCmdIdMetaType.
Q_DECLARE_METATYPE(EX_CMD_ID)

// Registers "EX_CMD_ID" so that command ids can travel in queued signals.
void registerExCmdIdMetaType();
