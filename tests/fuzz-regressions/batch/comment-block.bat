:rem_start
load_I1_files NEW a
:rem_end
:end
