// The reference service is still to come.
int main() {
    return 0;
}
