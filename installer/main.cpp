// The installer window and its flow are still to come; until then it installs nothing.
int main() {
    return 0;
}
