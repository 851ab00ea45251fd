// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Recordings onto disks that fail, on the virtual device: a file system that
// fills up in the middle of a recording (a small tmpfs) ends the stream with
// an error from pa_status and pa_wait that names the file and the reason,
// and the frames written before stay readable; a recording that cannot
// start on the full disk leaves no working file; a read-only file system
// refuses the recording before it starts. Scilab carries on. The file
// systems are mounted here, which needs root; without, the test says so and
// checks nothing more.

fixtures = getenv("SONO_TEST_FIXTURES", sono_toolboxpath() + "tests/unit_tests/fixtures");
exec(fullfile(fixtures, "devices.sci"), -1);
sono_test_no_devices();
sono_virtualdevice("on");

small = TMPDIR + "/small_disk";
mkdir(small);
if unix(msprintf("mount -t tmpfs -o size=256k sono_test ''%s'' 2>/dev/null", small)) <> 0 then
    mprintf("cannot mount a tmpfs here (root is needed): the failing disks are not tested\n");
else
    try
        // The disk fills up: the stream ends, and both pa_status and pa_wait say why.
        f = small + "/full.wav";
        pa_recordfile(f, 48000, 2, "bits", 16);
        message = "";
        for i = 1:400
            if execstr("pa_status();", "errcatch") <> 0 then
                message = lasterror();
                break;
            end
            sleep(25);
        end
        mprintf("a full disk: %s\n", message);
        assert_checkequal(message, "pa_status: " + f + ": System error : No space left on device.");
        assert_checkerror("pa_wait()", "pa_wait: " + f + ": System error : No space left on device.");
        [active, frames] = pa_status();
        assert_checkfalse(active);
        // What was written before is readable.
        [y, fs, info] = sono_audioread(f);
        assert_checktrue(info.frames > 1000);
        assert_checkequal(size(y), [info.frames, 2]);

        // A recording that cannot start on the full disk leaves no working
        // file behind, whatever format or name it has.
        unix(msprintf("dd if=/dev/zero of=''%s/filler'' bs=4k >/dev/null 2>&1", small));
        for name = ["second.wav", "second.aiff", strcat(repmat("n", 1, 251)) + ".wav"]
            g = small + "/" + name;
            assert_checktrue(execstr("pa_recordfile(g, 48000, 2, ""frames"", 100)", "errcatch") <> 0);
            message = lasterror();
            mprintf("a start on a full disk: %s\n", message);
            assert_checkequal(grep(message, "No space left on device"), 1);
            assert_checkequal(gsort(listfiles(small)), ["full.wav"; "filler"]);
            [active, frames] = pa_status();
            assert_checkfalse(active);
        end
        deletefile(small + "/filler");

        // A read-only disk refuses the recording at once.
        deletefile(f);
        assert_checkequal(unix(msprintf("mount -o remount,ro ''%s''", small)), 0);
        f = small + "/x.wav";
        assert_checkerror("pa_recordfile(f)", "pa_recordfile: " + f + ": System error : Read-only file system.");
        [active, frames] = pa_status();
        assert_checkfalse(active);
    catch
        failure = lasterror();
        unix(msprintf("umount ''%s''", small));
        error(failure);
    end
    assert_checkequal(unix(msprintf("umount ''%s''", small)), 0);
end
// Scilab carries on: the device still records.
r = pa_recordwav(100, 48000, 2);
assert_checkequal(size(r), [100, 2]);
sono_virtualdevice("off");
