// Process entry of the emulator.
int main() {
    return 0;
}
