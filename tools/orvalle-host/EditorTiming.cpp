/*
 * Measures how long a plug-in's editor takes to open and how much CPU the host process uses while
 * the editor sits idle. measure runs this same program as several child processes for each window
 * size, first with an empty settings folder and then after storeLargestSize has widened the editor
 * so that later openings start at its largest size. Each child runs measureInThisProcess, which
 * prints one figure per line: a key followed by numbers. readFigures gathers those lines into one
 * Figures map per size, and printTable turns the maps into a table of medians and ranges. Parent
 * and children share the temporary settings folder, which is removed when measure returns or
 * throws.
 */
#include "tools/orvalle-host/EditorTiming.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "tools/HostMessageLoop.h"
#include "tools/orvalle-host/EditorWindow.h"
#include "tools/orvalle-host/HostedPlugin.h"
#include "tools/orvalle-host/X11WindowCapture.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/resource.h>

namespace
{
    // The figures one process prints, by name.
    const char* const editorSizeKey     = "editor-size";
    // Each key starts a line written by measureInThisProcess and is matched word for word by
    // readFigures; editor-size carries two numbers, width then height, and the others carry one
    // each.
    const char* const hasEditorKey      = "has-editor-ms";
    const char* const firstOpeningKey   = "first-opening-ms";
    const char* const laterOpeningKey   = "later-opening-ms";
    // The only figure not in milliseconds: CPU seconds over wall seconds times 100, so 0.25 s of
    // CPU over 10 s gives 2.5; several busy threads can take it above 100.
    const char* const idleKey           = "idle-cpu-percent";

    // Time the window gets after its last opening before its idle cost is measured.
    constexpr int settleBeforeIdleMilliseconds = 1000;

    // Takes ticks from juce::Time::getHighResolutionTicks, including the value
    // EditorWindow::waitUntilPainted returns.
    double millisecondsBetween (juce::int64 startTicks, juce::int64 endTicks)
    {
        return juce::Time::highResolutionTicksToSeconds (endTicks - startTicks) * 1000.0;
    }

    // Adds the user and system CPU time of the whole process, all its threads included; 1 s 250000
    // µs user plus 0 s 50000 µs system gives 1.3.
    double getProcessCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);

        const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    // One timed opening; the window has to stay alive as long as the editor should stay open,
    // because destroying it closes the editor.
    struct Opening
    {
        std::unique_ptr<EditorWindow> window;
        double hasEditorMilliseconds = 0.0;
        double totalMilliseconds = 0.0;
    };

    // Opens the editor as a host does when the user asks for it: asks whether there is one,
    // creates it in a window and waits until the window shows it painted.
    Opening openEditor (juce::AudioPluginInstance& instance, const X11WindowCapture& capture)
    {
        Opening opening;
        // The clock starts before hasEditor, so totalMilliseconds covers the query, the creation
        // of the editor and the wait for its first paint.
        const auto start = juce::Time::getHighResolutionTicks();

        if (! instance.hasEditor())
            throw std::runtime_error ("the plug-in says it has no editor");

        opening.hasEditorMilliseconds = millisecondsBetween (start, juce::Time::getHighResolutionTicks());
        // EditorWindow's constructor creates the editor and shows the window, so that time counts
        // only in the total.
        opening.window = std::make_unique<EditorWindow> (instance);
        // The end point is the moment the message loop last ran before the painted window was
        // seen, not the moment the check finished.
        opening.totalMilliseconds = millisecondsBetween (start, opening.window->waitUntilPainted (capture));
        return opening;
    }

    // Takes the vector by value because it sorts it, and returns 0 for an empty one; {3, 1, 2}
    // gives 2, and {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
    double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    }

    // What the processes of one window size reported, by figure name.
    using Figures = std::map<juce::String, std::vector<double>>;

    // Adds the figures in a process's output; returns the other lines (what the process and the
    // plug-in wrote to stderr).
    juce::String readFigures (const juce::String& output, Figures& figures)
    {
        juce::StringArray otherLines;

        for (const auto& line : juce::StringArray::fromLines (output))
        {
            // Trims the line and splits it on spaces with no quote characters, so
            // "later-opening-ms 12.5" gives two words.
            const auto words = juce::StringArray::fromTokens (line.trim(), " ", {});
            bool isFigure = false;

            // A line counts as a figure only when its first word is one of the known keys and at
            // least one word follows; a bare key or an unknown first word leaves it among the
            // other lines.
            for (const auto* key : { editorSizeKey, hasEditorKey, firstOpeningKey, laterOpeningKey, idleKey })
                if (words.size() >= 2 && words[0] == key)
                {
                    isFigure = true;

                    // Every word after the key is appended, so editor-size adds width then height,
                    // and each process adds to the same vectors; a word that is not a number adds
                    // 0.
                    for (int i = 1; i < words.size(); ++i)
                        figures[key].push_back (words[i].getDoubleValue());
                }

            // Empty lines are dropped; everything else, the plug-in's own messages included, is
            // handed back.
            if (! isFigure && line.isNotEmpty())
                otherLines.add (line);
        }

        return otherLines.joinIntoString ("\n");
    }

    // Runs this program as one fresh process timing the editor, and adds what it reports.
    void runFreshProcess (const juce::File& bundle, const juce::File& settingsFolder, const EditorTiming::Settings& settings,
                          double idleSeconds, Figures& figures)
    {
        // The child is this executable run with editor-timing and --in-this-process, so it goes
        // through the usual command-line parsing and ends in measureInThisProcess; the numbers
        // travel as text.
        juce::StringArray arguments {
            juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
            "editor-timing", "--in-this-process",
            "--plugin", bundle.getFullPathName(),
            "--settings-folder", settingsFolder.getFullPathName(),
            "--reopenings", juce::String (settings.reopenings),
            "--closed-seconds", juce::String (settings.closedSeconds),
            "--idle-seconds", juce::String (idleSeconds)
        };
        // The --set and --set-text options are appended unchanged, so every child sets the same
        // parameter values.
        arguments.addArray (settings.parameterOptions);

        juce::ChildProcess process;

        // stdout and stderr share one pipe, so figures and messages arrive interleaved and
        // readFigures has to tell them apart.
        if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            throw std::runtime_error ("cannot start " + arguments[0].toStdString());

        // Reads until the child's output ends; the wait that follows gives it up to ten seconds
        // more before the exit code is read.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (10000);

        // A failing child aborts the whole measurement with its output as the message, and its
        // figures are not added.
        if (process.getExitCode() != 0)
            throw std::runtime_error (("a timing process failed:\n" + output.trimEnd()).toStdString());

        // Its messages (stdout and stderr come through one pipe) go on to this one's stderr.
        if (const auto messages = readFigures (output, figures); messages.isNotEmpty())
            std::cerr << messages << std::endl;
    }

    // Opens the editor with its settings in the folder, resizes it through the host as far as it
    // goes, as a user dragging the window's corner does, and closes it: the editor keeps that size
    // in its settings for the next opening.
    void storeLargestSize (const juce::File& bundle, const juce::File& settingsFolder)
    {
        HostedPlugin plugin (bundle);
        // Points the editor's settings at the folder the children are also given, so the size
        // stored here is the size they open at.
        HostedPlugin::moveEditorSettings (bundle, settingsFolder);

        const X11WindowCapture capture;
        // Locals are destroyed in reverse order, so this window closes before the capture and the
        // plug-in go.
        EditorWindow window (plugin.getInstance());

        // Beyond any size the editor takes: it holds the window at its own largest.
        window.setEditorWidth (4 * window.getEditor().getWidth());
        // Waiting for the paint lets the resize pass through the message loop before the window
        // closes at the end of the scope.
        window.waitUntilPainted (capture);
    }

    juce::String formatMilliseconds (double milliseconds)
    {
        // Below 100 ms one decimal is kept, so 12.34 shows as 12.3; from 100 on the value is
        // rounded, so 1502.6 shows as 1503.
        return milliseconds < 100.0 ? juce::String (milliseconds, 1) : juce::String (juce::roundToInt (milliseconds));
    }

    // A cell of the table: the median of the openings with their range, or the idle share.
    juce::String describe (const Figures& figures, const char* key)
    {
        const auto found = figures.find (key);

        // A missing key or an empty vector shows as "-", as in the idle row when the idle time is
        // 0.
        if (found == figures.end() || found->second.empty())
            return "-";

        const auto& values = found->second;

        // Shows only the last idle value, since measure asks only the last process of each size to
        // measure idle time.
        if (juce::String (key) == idleKey)
            return juce::String (values.back(), 1) + " % of one core";

        // The range comes from the raw values; with a single value only the median is printed.
        const auto [lowest, highest] = std::minmax_element (values.begin(), values.end());
        auto text = formatMilliseconds (median (values)) + " ms";

        if (values.size() > 1)
            text << " (" << formatMilliseconds (*lowest) << " to " << formatMilliseconds (*highest) << ")";

        return text;
    }

    void printTable (std::ostream& out, const std::vector<Figures>& sizes, const EditorTiming::Settings& settings)
    {
        struct Row
        {
            juce::String label;
            const char* key;
        };

        const std::vector<Row> rows {
            { "first opening, median (range)", firstOpeningKey },
            { "  of which hasEditor, median (range)", hasEditorKey },
            { "later opening, median (range)", laterOpeningKey },
            { "idle window, whole process", idleKey },
        };

        // paddedRight only pads and never cuts, so a cell longer than its column pushes the rest
        // of its line to the right.
        constexpr int labelWidth = 38, columnWidth = 30;
        auto header = juce::String().paddedRight (' ', labelWidth);

        for (const auto& figures : sizes)
        {
            // at() needs an editor-size entry; measure has already checked that every process
            // reported one, and the header shows the first process's width and height.
            const auto& size = figures.at (editorSizeKey);
            header << (juce::String ((int) size[0]) + " x " + juce::String ((int) size[1])).paddedRight (' ', columnWidth);
        }

        out << "Editor openings, from the host's hasEditor query until the window shows the painted editor:\n"
            << settings.processes << " fresh process" << (settings.processes == 1 ? "" : "es") << " per size, "
            << settings.reopenings << " later opening" << (settings.reopenings == 1 ? "" : "s") << " in each, "
            << "each after " << settings.closedSeconds << " s with the window closed; "
            << "idle window over " << settings.idleSeconds
            << " s with no audio (user + system CPU time of the host process)\n";

        if (! settings.parameterOptions.isEmpty())
            out << "parameters: " << settings.parameterOptions.joinIntoString (" ") << "\n";

        // trimEnd drops the padding after the last column, here and in each row.
        out << "\n"
            << header.trimEnd() << "\n";

        for (const auto& row : rows)
        {
            auto line = row.label.paddedRight (' ', labelWidth);

            for (const auto& figures : sizes)
                line << describe (figures, row.key).paddedRight (' ', columnWidth);

            out << line.trimEnd() << "\n";
        }
    }
}

//==============================================================================
void EditorTiming::measure (const juce::File& bundle, const Settings& settings, std::ostream& out)
{
    // The temporary file's path serves as the folder's name; the guard, destroyed before the
    // TemporaryFile, deletes the folder on return and on any exception.
    const juce::TemporaryFile temporary;
    const auto settingsFolder = temporary.getFile();
    const juce::ScopeGuard removeSettings { [&settingsFolder] { settingsFolder.deleteRecursively(); } };

    if (! settingsFolder.createDirectory())
        throw std::runtime_error (("cannot create " + settingsFolder.getFullPathName()).toStdString());

    std::vector<Figures> sizes;

    // The default size is timed first, while the folder is still empty; once the largest size is
    // stored, every later process opens at it.
    for (const auto largest : { false, true })
    {
        if (largest)
            storeLargestSize (bundle, settingsFolder);

        auto& figures = sizes.emplace_back();

        // Only the last process of each size gets idle time; the others get 0, which makes
        // measureInThisProcess skip that step.
        for (int process = 0; process < settings.processes; ++process)
            runFreshProcess (bundle, settingsFolder, settings,
                             process == settings.processes - 1 ? settings.idleSeconds : 0.0, figures);

        // Every process opened the editor at one size, and the largest is not the default one.
        auto& size = figures[editorSizeKey];
        // Each process adds a width and a height, so three processes give six values; comparing
        // each value with the one two places earlier checks that all widths agree and all heights
        // agree.
        bool sameSize = size.size() == 2 * (size_t) settings.processes;

        for (size_t i = 2; sameSize && i < size.size(); ++i)
            sameSize = size[i] == size[i - 2];

        // For the largest size the width is also compared with the default size's first width; an
        // equal width means the resize did not take.
        if (! sameSize || (largest && sizes.front()[editorSizeKey][0] == size[0]))
            throw std::runtime_error ("the timing processes did not open the editor at the sizes asked for");
    }

    printTable (out, sizes, settings);
}

void EditorTiming::measureInThisProcess (const juce::File& bundle, const Settings& settings, std::ostream& out)
{
    HostedPlugin plugin (bundle);

    // An empty File means no folder was given, and the editor keeps its settings where it
    // otherwise would.
    if (settings.settingsFolder != juce::File())
        HostedPlugin::moveEditorSettings (bundle, settings.settingsFolder);

    // Parameters are set after loading and before the first opening, so every timed opening sees
    // them.
    if (settings.setParameters)
        settings.setParameters (plugin);

    // One capture serves every opening in this process.
    const X11WindowCapture capture;
    auto& instance = plugin.getInstance();

    auto opening = openEditor (instance, capture);
    const auto& editor = opening.window->getEditor();

    // Prints the editor component's width and height, not those of the window around it.
    out << editorSizeKey << " " << editor.getWidth() << " " << editor.getHeight() << "\n"
        << hasEditorKey << " " << opening.hasEditorMilliseconds << "\n"
        << firstOpeningKey << " " << opening.totalMilliseconds << "\n";

    for (int i = 0; i < settings.reopenings; ++i)
    {
        // Destroying the window closes the editor; the message loop keeps running while it is
        // closed, as a host's would.
        opening.window.reset();
        runMessageLoopLikeAHostFor (juce::roundToInt (settings.closedSeconds * 1000.0));

        // The last window stays open after the loop, for the idle measurement below.
        opening = openEditor (instance, capture);
        out << laterOpeningKey << " " << opening.totalMilliseconds << "\n";
    }

    if (settings.idleSeconds > 0.0)
    {
        runMessageLoopLikeAHostFor (settleBeforeIdleMilliseconds);

        const auto startCpu = getProcessCpuSeconds();
        const auto startTicks = juce::Time::getHighResolutionTicks();
        runMessageLoopLikeAHostFor (juce::roundToInt (settings.idleSeconds * 1000.0));
        // Uses the wall time that actually passed instead of idleSeconds, so a loop that overruns
        // does not inflate the share.
        const auto seconds = millisecondsBetween (startTicks, juce::Time::getHighResolutionTicks()) / 1000.0;

        out << idleKey << " " << (getProcessCpuSeconds() - startCpu) / seconds * 100.0 << "\n";
    }

    // Flushes so that every line reaches the pipe before the process exits and the parent reads
    // it.
    out.flush();
}
