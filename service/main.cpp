// The CGI program: one request, one answer, exit code 0.
int main() { return 0; }
