// kwr-xls-reader: reads an .xls workbook with FreeXL and writes its cells to
// standard output (see platform/workbook/XlsStream.h). FreeXL runs here, in
// a process of its own under memory and CPU limits, because a damaged file
// can make it crash or read out of bounds; the console only sees the stream.
//
//   kwr-xls-reader [--memory-mb N] [--cpu-seconds N] FILE          summary
//   kwr-xls-reader [--memory-mb N] [--cpu-seconds N] FILE SHEET    one sheet

#include "data/workbook/XlsStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include <freexl.h>

using namespace kwr::xlsstream;

namespace {

void put(const void* p, std::size_t n)
{
    if (n && std::fwrite(p, 1, n, stdout) != n)
        std::exit(3);  // the console went away
}

template <typename T>
void putValue(T v)
{
    put(&v, sizeof v);
}

void putText(const char* s)
{
    const auto n = std::uint32_t(s ? std::strlen(s) : 0);
    putValue(n);
    put(s, n);
}

[[noreturn]] void fail(const std::string& why)
{
    putValue('X');
    putText(why.c_str());
    std::fflush(stdout);
    std::exit(0);
}

std::string freexlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "fisierul nu exista sau nu poate fi citit";
    case FREEXL_INSUFFICIENT_MEMORY: return "memorie insuficienta";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "fisierul nu contine un registru Excel";
    default: return "fisier deteriorat (cod FreeXL " + std::to_string(code) + ")";
    }
}

void limit(int resource, rlim_t value)
{
    rlimit r{value, value};
    setrlimit(resource, &r);
}

void summary(const void* h)
{
    unsigned int password = 0, count = 0;
    freexl_get_info(h, FREEXL_BIFF_PASSWORD, &password);
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
    if (count > 65535)
        fail("numar de foi invalid");
    putValue('B');
    putValue(std::uint8_t(password == FREEXL_BIFF_OBFUSCATED));
    putValue(std::uint32_t(count));
    for (unsigned i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, (unsigned short)i, &name) != FREEXL_OK)
            name = nullptr;
        putText(name);
    }
}

void sheet(const void* h, unsigned index)
{
    unsigned rows = 0;
    unsigned short cols = 0;
    int rc = freexl_select_active_worksheet(h, (unsigned short)index);
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(h, &rows, &cols);
    if (rc != FREEXL_OK)
        fail("foaia " + std::to_string(index + 1) + " nu poate fi citita: " + freexlError(rc));
    if (rows > kMaxRows || cols > kMaxColumns)
        fail("foaia declara " + std::to_string(rows) + " randuri si " + std::to_string(cols)
             + " coloane, peste limita formatului (" + std::to_string(kMaxRows) + " x "
             + std::to_string(kMaxColumns) + ")");
    putValue('D');
    putValue(std::uint32_t(rows));
    putValue(std::uint32_t(cols));
    FreeXL_CellValue cells[kMaxColumns];
    for (unsigned r = 0; r < rows; ++r) {
        int used = 0;
        for (unsigned short c = 0; c < cols; ++c) {
            rc = freexl_get_cell_value(h, r, c, &cells[c]);
            if (rc != FREEXL_OK)
                fail("celula " + std::to_string(r + 1) + "," + std::to_string(c + 1)
                     + " nu poate fi citita: " + freexlError(rc));
            const auto t = cells[c].type;
            const bool value = t == FREEXL_CELL_INT || t == FREEXL_CELL_DOUBLE || t == FREEXL_CELL_DATE
                || t == FREEXL_CELL_DATETIME || t == FREEXL_CELL_TIME
                || ((t == FREEXL_CELL_TEXT || t == FREEXL_CELL_SST_TEXT) && cells[c].value.text_value
                    && *cells[c].value.text_value);
            if (value)
                used = c + 1;
            else
                cells[c].type = FREEXL_CELL_NULL;
        }
        if (!used)
            continue;
        putValue('R');
        putValue(std::uint32_t(r));
        putValue(std::uint16_t(used));
        for (int c = 0; c < used; ++c) {
            const FreeXL_CellValue& v = cells[c];
            switch (v.type) {
            case FREEXL_CELL_INT:
                putValue(std::uint8_t(Int));
                putValue(std::int64_t(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                putValue(std::uint8_t(Double));
                putValue(v.value.double_value);
                break;
            case FREEXL_CELL_NULL:
                putValue(std::uint8_t(Empty));
                break;
            default:  // texts, and dates and times as FreeXL writes them
                putValue(std::uint8_t(v.type == FREEXL_CELL_DATE       ? Date
                                      : v.type == FREEXL_CELL_DATETIME ? DateTime
                                      : v.type == FREEXL_CELL_TIME     ? Time
                                                                       : Text));
                putText(v.value.text_value);
                break;
            }
        }
    }
    putValue('E');
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned long memoryMb = 2048, cpuSeconds = 300;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (std::strcmp(argv[i], "--memory-mb") == 0)
            memoryMb = std::strtoul(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--cpu-seconds") == 0)
            cpuSeconds = std::strtoul(argv[i + 1], nullptr, 10);
        else
            break;
    }
    if (argc - i < 1 || argc - i > 2) {
        std::fprintf(stderr, "usage: kwr-xls-reader [--memory-mb N] [--cpu-seconds N] FILE [SHEET]\n");
        return 2;
    }
    // before FreeXL sees a byte of the file
    limit(RLIMIT_AS, rlim_t(memoryMb) << 20);
    limit(RLIMIT_CPU, rlim_t(cpuSeconds));
    limit(RLIMIT_CORE, 0);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    const void* h = nullptr;
    const int rc = freexl_open(argv[i], &h);
    if (rc != FREEXL_OK)
        fail(freexlError(rc));
    if (argc - i == 1) {
        summary(h);
    } else {
        char* end = nullptr;
        const unsigned long index = std::strtoul(argv[i + 1], &end, 10);
        if (!end || *end || index > 65535)
            fail("foaie invalida");
        sheet(h, unsigned(index));
    }
    freexl_close(h);
    return std::fflush(stdout) == 0 ? 0 : 3;
}
