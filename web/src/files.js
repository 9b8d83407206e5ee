// Programs as files: saved by a download, opened from the file picker.

export function download(text, name) {
  const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has its copy once the click has been handled.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

// The text of a file the person picked, or an Error saying why not.
export async function readProgramFile(file, limit) {
  if (file.size > limit)
    return new Error(`${file.name} is ${Math.ceil(file.size / 1024).toLocaleString('en')} KB; the playground opens programs up to ${Math.ceil(limit / 1024)} KB.`);
  try {
    return await file.text();
  } catch (error) {
    return new Error(`${file.name} could not be read: ${error.message}`);
  }
}
