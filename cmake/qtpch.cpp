// The QtCore headers that every target of the build shares, precompiled
// once, are made while this empty file is compiled (vk_share_qt_pch).
