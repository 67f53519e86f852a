// Beside: the framework calls the toolkit, declared here.
int kq_window_count();

int kq_beside_windows() { return kq_window_count(); }
